// Help texts of velmora_alg.Tarnel.Tarnel.
#pragma once

namespace velmora_alg::tarnel::tarnel_docs {

// Holds the Python help texts of the principal component pipeline as raw string constants, one for
// the module and one for each class, method or function it describes. Each constant is inline
// constexpr, so several translation units can include the header without clashing definitions. The
// texts restate facts that live in other code: gate orders, angles and qubit positions from
// gate_lists.hpp, the 1000 shots and the refusal rules from holder.cpp. Nothing ties the two
// together at compile time, so a change to a circuit or a check has to be carried over here by
// hand. The doc delimiter lets the texts contain quotes and parentheses freely.
inline constexpr const char* module_doc = R"doc(Quantum principal component analysis.

tarnel(sample_A, k) centres a two-feature data set, forms its scatter matrix,
runs a two-bit phase estimation of it on the simulator and projects the
centred data onto a direction read from the sampled outcomes. That direction
comes out close to [0.84, 0.84] whatever the data, so the values are not
classical principal component scores: see tarnel's help.

The circuits are built by hand from fixed gate lists. On a five-qubit register
(qubit 0 the flag, qubits 1 and 2 the estimation register, value 2*q1 + q2,
qubit 3 the data qubit) the pipeline appends, in order:

    _phase_estimation_cir           Hadamard layer, controlled operations, inverse QFT
    _transition_cir                 rewrites the register values
    _cnot_cir                       flips the flag when the register is not 0
    _transition_reverse_cir         undoes the transition
    _phase_estimation_reverse_cir   undoes the phase estimation

measures every qubit and reads the outcomes with the flag set. The private
helpers _QMachine, _init_cir, _measure_cir and _preprocessing are reachable
as module attributes.
)doc";

// The choice of tao decides which gates run. With k == 1 it is the mean of the two eigenvalues:
// the example data give about 7.7 and 30.4, so tao is about 19.1 and falls in the middle branch.
// Equal eigenvalues put tao at max(m), so neither branch runs. With k == 2 the smallest less one
// lies under min(m) and takes the first branch. In the last example the scatter matrix is diag(2,
// 2); one flagged outcome makes a[0] and a[-1] the same entry, each ratio is 1, and the result is
// the plain row sums.
inline constexpr const char* tarnel_doc = R"doc(tarnel(sample_A, k)

Quantum principal component analysis: reduces two-feature data to one
dimension along a direction read out of a phase-estimation circuit.

The data are centred and their scatter matrix A = norm_x.T @ norm_x formed;
its eigenvalues set a threshold tao (k == 1: half their sum; k == 2: the
smallest less one). The phase-estimation, transition and flag circuits are
run with every qubit measured over 8192 shots. Of the outcomes drawn with the
flag (qubit 0) set, listed in ascending order, the probabilities a (to four
decimals) give the direction v = [(a[0]/sum(a))**0.25, (a[-1]/sum(a))**0.25],
and the result is norm_x @ v.T.

What the values are, and how they relate to classical PCA:
    When the two eigenvalues differ, the circuits draw two flagged outcomes,
    each in about a quarter of the shots, whatever the data. So v is close to
    [0.84, 0.84] (0.5**0.25 twice) on every data set, and the result is about
    0.84 * (norm_x[:, 0] + norm_x[:, 1]): 2**0.25 (1.19) times the scores on
    the fixed diagonal axis [1, 1]/sqrt(2). Over 40 random data sets the
    components of v stayed within 0.83 .. 0.85 and the cosine of the result
    with those diagonal scores exceeded 0.9999.
    The classical first principal component scores are norm_x @ w, w the unit
    eigenvector of A for its larger eigenvalue l1 (what numpy's eigh or
    scikit-learn's PCA give, up to sign). The result matches them, up to the
    factor 1.19 and the sign, only when w lies along the diagonal (features
    positively correlated and equally spread). Otherwise the cosine between
    the two is sqrt(l1) |cos t| / sqrt(l1 cos(t)**2 + l2 sin(t)**2), t the
    angle between w and the diagonal, l2 the smaller eigenvalue: over 40 data
    sets of 20 standard-normal samples it ranged from 0.05 to 1.00 (median
    0.90). With equal eigenvalues a single flagged outcome is drawn and v is
    exactly [1, 1].

Parameters:
    sample_A: a two-dimensional numpy array, samples by features, with two
        features. Its type is not tested.
    k: the dimension to reduce to, compared by == (1.0 and numpy integers
        count): 1 or 2.

Returns:
    k == 1: a numpy array of shape (samples, 1), the centred data times the
        transpose of the 1 x 2 direction v (about 0.84 times each sample's
        sum of centred features; see above).
    k == 2: both principal directions are kept, so the centred data
        themselves are returned, shape (samples, 2). (The circuits are still
        run, as for k == 1.)

Raises:
    ValueError: "The K Error!" for two features and a k equal to neither 1
        nor 2 (raised, rather than printed before ending the interpreter);
        "tarnel reads out a principal direction for two features only;
        sample_A has 4 features" for four features, refused right after the
        centring (the circuits accept four features but give no read-out for
        them); numpy's reshape error for any other number of features but 2.
    AttributeError / ValueError: sample_A without a shape, or not
        two-dimensional (see _preprocessing).
    Errors of numpy (the eigen-decomposition of A) propagate unchanged.

The read-out uses the outcomes actually drawn, keys in ascending order: for
the example below these are 00001 and 01001 (qubits 4 down to 0), each drawn
in about a quarter of the shots, so both components are close to 0.5**0.25
(about 0.84). Sampling moves the figures slightly from call to call; seed the
framework (velmora3.core.seed) to repeat them.

Example:
    >>> import numpy as np
    >>> X = np.array([[-1, 2], [-2, -1], [-1, -2], [1, 3], [2, 1], [3, 2]])
    >>> out = tarnel(X, 1)
    >>> out.shape
    (6, 1)
    >>> row_sums = np.array([-1, -25, -25, 17, 11, 23]) / 6    # of the centred data
    >>> bool(np.allclose(out.ravel(), 0.84 * row_sums, atol=0.1))
    True
    >>> centred = X - X.mean(axis=0)      # classical PCA: the data's own axis
    >>> w = np.linalg.eigh(centred.T @ centred)[1][:, -1]
    >>> w.round(3) * np.sign(w[0])        # near the diagonal here, so the two nearly agree
    array([0.715, 0.699])
    >>> tarnel(np.array([[1, 0], [-1, 0], [0, 1], [0, -1]]), 1).ravel()
    array([ 1., -1.,  1., -1.])
)doc";

// The count must cover the highest position the circuits index: two features reach q3, so five
// qubits are enough, while the four-feature transitions use q7 and need the eight shown in the
// example. A count of 0 yields an empty q_list, on which _init_cir then fails when it reads
// position 0.
inline constexpr const char* qmachine_doc = R"doc(_QMachine(q_bit_count, c_bit_count)

The simulator holder of one tarnel call.

Attributes:
    machine: a new CPUQVM, on which every program of the call runs.
    q_list: the list [0, 1, ..., q_bit_count - 1], as QProg(q_bit_count).qubits()
        gives it; qubit i of the circuits is q_list[i], and the same list
        serves as the classical bits when the pipeline measures.

Parameters:
    q_bit_count: the number of qubits, a non-negative integer.
    c_bit_count: accepted and not read.

Raises:
    TypeError / ValueError: a q_bit_count that QProg(q_bit_count) refuses.
    ValueError: a q_bit_count whose state the simulator could not hold in
        this machine's memory (refused before the list is built).

Example:
    >>> _QMachine(8, 0).q_list
    [0, 1, 2, 3, 4, 5, 6, 7]
)doc";

// The order is visible to callers: machine is set before q_bit_count is converted, so a refused
// count leaves an object that has machine but no q_list. The size check needs the converted number
// and comes before the list is allocated, so a huge count fails quickly instead of filling memory
// with integers. The engine's std::length_error is rethrown as ValueError there.
inline constexpr const char* qmachine_init_doc = R"doc(_QMachine.__init__(self, q_bit_count, c_bit_count) -> None

Sets self.machine to a new CPUQVM(), then self.q_list to the list
[0, ..., q_bit_count - 1]. c_bit_count is not read.

Raises:
    TypeError / ValueError: a q_bit_count that QProg(q_bit_count) refuses, or
        one whose state would not fit in memory.

Example:
    >>> qm = _QMachine(5, 5); qm.q_list
    [0, 1, 2, 3, 4]
)doc";

// Both attributes are fetched by name, which is why any object carrying them will do. q_list[0] is
// read and made into a gate before machine is looked up, so an empty q_list raises IndexError even
// when machine is missing too. The identity gate leaves the state as it was. The 1000 matches
// preliminary_shots in holder.cpp.
inline constexpr const char* init_cir_doc = R"doc(_init_cir(qm, state_vector, n=2)

The preliminary run: a new QProg() holding I(qm.q_list[0]), run with
qm.machine.run(prog, 1000).

Parameters:
    qm: the holder (any object with q_list and machine attributes).
    state_vector, n: accepted and not read.

Returns:
    What qm.machine.run returns (None for a CPUQVM).

Raises:
    AttributeError / IndexError: qm without q_list or machine, or an empty
        q_list. Errors of the framework (an index that I() refuses, of run)
        propagate unchanged.

Example:
    >>> from velmora_alg.Tarnel.Tarnel import _QMachine
    >>> _init_cir(_QMachine(5, 5), None) is None
    True
)doc";

// The counts add up as two opening H gates, four closing transform gates and the block between:
// for n == 2 that is U3 plus 3, 2 or 0 threshold gates, giving 10, 9 or 7. The two threshold tests
// run one after the other and each calls min(m) afresh, so a one-shot iterator would be used up by
// the first; hence the re-iterable m. NaN fails both comparisons and adds nothing. In the example
// 7.7 <= 19.1 < 30.4, so U1 and CNOT follow U3, nine gates in all.
inline constexpr const char* phase_estimation_doc = R"doc(_phase_estimation_cir(q_list, m, tao, n=2)

The two-bit phase estimation: H(q1), H(q2); a block of controlled operations
on the data qubits; the register's inverse Fourier transform SWAP(q1, q2),
H(q2), CR(q1, q2, -pi/2), H(q1). qK stands for q_list[K].

The block, by n (compared with ==) and, for n == 2, by where tao lies against
the built-in min(m) and max(m):
    n == 2: U3(q3, -pi/2, -pi/2, pi/2).control(q2), then
        tao < min(m):            U1(q2, 5pi/4), CNOT(q1, q3), U1(q1, pi)
        min(m) <= tao < max(m):  U1(q2, 3pi/4), CNOT(q1, q3)
        otherwise (tao >= max(m), NaN): nothing more
    n == 4: the 28-gate block on q1 .. q4 (V under q2, V^2 under q1, with V
        multiplying |q3 q4> by i^(2*q3 + q4))
    any other n: no block.
Circuits of 10, 9 and 7 gates for n == 2, 34 for n == 4, 6 otherwise.

Parameters:
    q_list: an indexable sequence of qubits (positions up to 3 used with
        n == 2, up to 4 with n == 4, up to 2 otherwise).
    m: the eigenvalues, a re-iterable sequence of comparable numbers; read
        only when n == 2.
    tao: the threshold; read only when n == 2.
    n: the number of features, default 2.

Returns:
    A new QCircuit.

Raises:
    IndexError: q_list too short. ValueError: an empty m (n == 2). TypeError:
    values that do not compare. Errors of the gate factories and of
    control() (an index they refuse) propagate unchanged.

Example:
    >>> c = _phase_estimation_cir([0, 1, 2, 3, 4], [7.7, 30.4], 19.1)
    >>> [g.name for g in c.gates()]
    ['H', 'H', 'U3', 'U1', 'CNOT', 'SWAP', 'H', 'CR', 'H']
)doc";

// It cancels the forward circuit only when given the same q_list, m, tao and n, since the branches
// are tested again here. U1(q2, pi/2).control(q1) undoes CR(q1, q2, -pi/2) because both put a
// phase on the state with both qubits set. U3 keeps its first angle and swaps the signs of the
// other two: that turns (I + iX)/sqrt(2) into (I - iX)/sqrt(2), and their product is I. In the
// example tao equals max(m), so no threshold gates appear and seven remain.
inline constexpr const char* phase_estimation_reverse_doc = R"doc(_phase_estimation_reverse_cir(q_list, m, tao, n=2)

The exact inverse of _phase_estimation_cir(q_list, m, tao, n): the same gates
in reverse order, each inverted. It opens with H(q1), U1(q2, pi/2).control(q1),
H(q2), SWAP(q1, q2); then, for n == 2, the inverted threshold gates
(tao < min(m): U1(q1, -pi), CNOT(q1, q3), U1(q2, -5pi/4); min(m) <= tao <
max(m): CNOT(q1, q3), U1(q2, -3pi/4)) and U3(q3, -pi/2, pi/2, -pi/2).control(q2);
for n == 4 the 28-gate block read backwards with every CR angle negated; and
closes with H(q1), H(q2). Appending the forward circuit and then this one
acts as the identity.

Parameters, result and errors: as for _phase_estimation_cir.

Example:
    >>> c = _phase_estimation_reverse_cir([0, 1, 2, 3, 4], [2.0, 2.0], 2.0)
    >>> [g.name for g in c.gates()]
    ['H', 'U1', 'H', 'SWAP', 'U3', 'H', 'H']
)doc";

// For n == 2 the gates subtract one modulo 4: register values 0, 1, 2, 3 become 3, 0, 1, 2. For n
// == 4, with q7 starting at 0, only value 2 (q1 = 1, q2 = 0) sets q7, which then clears q1, so 2
// becomes 0 and the flag circuit marks 1 and 3. q7 stays set until the reverse transition clears
// it, so nothing in between may change it.
inline constexpr const char* transition_doc = R"doc(_transition_cir(q_list, n=2)

Rewrites the estimation register (q1 high, q2 low; qK is q_list[K]):
    n == 2: X(q2), CNOT(q2, q1): (q1, q2) -> (q1 XOR NOT q2, NOT q2), so the
        register value 1 becomes 0 and the flag circuit marks every other value
    n == 4: X(q2), TOFFOLI(q1, q2, q7), X(q2), CNOT(q7, q1), with the scratch
        qubit q7
    any other n: X(q2).

Parameters:
    q_list: an indexable sequence of qubits (position 7 needed when n == 4).
    n: the number of features, compared with ==; default 2.

Returns:
    A new QCircuit.

Raises:
    IndexError: q_list too short. Errors of the gate factories propagate.

Example:
    >>> [(g.name, g.qubits) for g in _transition_cir([0, 1, 2, 3, 4]).gates()]
    [('X', [2]), ('CNOT', [2, 1])]
)doc";

// Traced with q0 = 0: register 0 becomes 11 after the first two X gates, the Toffoli sets q0 and
// the last X clears it again. Register 2 becomes 01, the Toffoli does nothing and the last X sets
// q0. The second pair of X gates restores the register, which the reverse transition needs in
// order to undo its own step.
inline constexpr const char* cnot_doc = R"doc(_cnot_cir(q_list)

The flag circuit X(q1), X(q2), TOFFOLI(q1, q2, q0), X(q1), X(q2), X(q0)
(qK is q_list[K]): on basis states q0 becomes q0 XOR (q1 OR q2); q1 and q2
are unchanged. It toggles q0: a q0 that is already 1 becomes 0.

Parameters:
    q_list: an indexable sequence of at least three qubits.

Returns:
    A new QCircuit.

Raises:
    IndexError: q_list too short. Errors of the gate factories propagate.

Example:
    >>> len(_cnot_cir([0, 1, 2]))
    6
)doc";

// CNOT has to come before X(q2), because the forward CNOT was controlled by the already flipped
// q2. Value 1, rewritten to 0, shows it: CNOT sees q2 = 0 and does nothing, then X(q2) brings back
// 1. For n == 4 the first CNOT restores q1 while q7 still holds its mark; only then can the
// Toffoli see the same inputs as before and return q7 to 0.
inline constexpr const char* transition_reverse_doc = R"doc(_transition_reverse_cir(q_list, n=2)

The inverse of _transition_cir(q_list, n): its gates in reverse order
(each is its own inverse):
    n == 2: CNOT(q2, q1), X(q2)
    n == 4: CNOT(q7, q1), X(q2), TOFFOLI(q1, q2, q7), X(q2)
    any other n: X(q2).

Parameters, result and errors: as for _transition_cir.

Example:
    >>> [(g.name, g.qubits) for g in _transition_reverse_cir([0, 1, 2, 3, 4]).gates()]
    [('CNOT', [2, 1]), ('X', [2])]
)doc";

// Because prog is not read, the measurements are not added to it; the caller has to join the
// returned program to the circuit itself. The program is built with the framework's own measure
// and the << operator, so argument errors are the ones Python code would get.
inline constexpr const char* measure_cir_doc = R"doc(_measure_cir(prog, q_list, c_list)

A new QProg() holding the one operation measure(q_list, c_list): q_list[i]
measured into classical bit c_list[i]. prog is accepted and not read.

Returns:
    A new QProg.

Raises:
    Errors of the framework's measure (lists of different lengths, indices
    that are not integers or are negative) propagate unchanged.

Example:
    >>> _measure_cir(None, [0, 1], [0, 1]).measurements()
    [(0, 0), (1, 1)]
)doc";

// In the example the column means are 1/3 and 5/6. The first diagonal entry is 20 - 6 * (1/3)**2 =
// 116/6, and the off-diagonal one is 13 - 6 * (1/3) * (5/6) = 68/6, hence the factor 6 in the
// printed matrix. Leaving out the division by the number of samples scales both eigenvalues alike,
// so for k == 1 their mean keeps its place between them and the same threshold branch is taken.
inline constexpr const char* preprocessing_doc = R"doc(_preprocessing(x)

Centres the data and forms their scatter matrix.

Parameters:
    x: a two-dimensional numpy array, samples by features.

Returns:
    (norm_x, covariance_matrix): norm_x = x less the row of column means
    (element i the numpy mean of column i), covariance_matrix =
    np.dot(norm_x.T, norm_x), features by features, not divided by the
    number of samples. Integer data give floating-point results.

Raises:
    AttributeError: x without a shape. ValueError: a shape of other than two
    entries ("not enough values to unpack (expected 2, got 1)"). Errors of
    numpy propagate unchanged.

Example:
    >>> import numpy as np
    >>> norm_x, A = _preprocessing(np.array([[-1, 2], [-2, -1], [-1, -2], [1, 3], [2, 1], [3, 2]]))
    >>> A * 6
    array([[116.,  68.],
           [ 68., 113.]])
)doc";

}  // namespace velmora_alg::tarnel::tarnel_docs
