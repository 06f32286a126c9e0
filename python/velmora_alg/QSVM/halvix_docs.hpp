// Help texts of velmora_alg.QSVM.halvix.
#pragma once

namespace velmora_alg::halvix_docs {

// Becomes the module's __doc__ at import. The text starts right after the opening delimiter so
// that its first line serves as the summary, and the raw string ends at the first closing
// parenthesis followed by doc and a quote, so that sequence can't appear inside. The share it
// describes is a sampled estimate: at a true value of 0.5, 1024 shots give a standard deviation of
// about 0.016, so repeated unseeded calls differ slightly.
inline constexpr const char* module_doc = R"doc(Quantum kernel for support vector classification.

QuantumKernel_tessik estimates kernel matrices with a two-repetition quantum
feature map run on the framework's simulator: the entry of samples x and y is
the share of the all-zero outcome in 1024 shots of U(x) followed by U(y)†,
an estimate of |<phi(y)|phi(x)>|^2. Its bound method evaluate is a kernel
callable for scikit-learn's SVC.

_build_circuit builds the circuit of one entry and _run_circuit runs it.
)doc";

// The steps must match append_forward_half (1 to 4) and append_inverse_half (5 to 8), each adding
// 4n + 5 gates; two qubits give 13 + 13 = 26. The second half undoes the first in reverse order
// with negated angles, so equal samples return the qubits to all zeros. A change to one half needs
// its mirror in the other, or that property is lost. The size limit is tested inside the loops, so
// a qlist that runs out earlier raises IndexError first.
inline constexpr const char* build_circuit_doc = R"doc(_build_circuit(qlist, n_qbits, weights_x, weights_y) -> QCircuit

The circuit of one kernel entry: the feature map U(weights_x) followed by the
inverse feature map U(weights_y)†, 8 * n_qbits + 10 gates on the qubits of
qlist. With n = n_qbits, q = qlist, x = weights_x, y = weights_y:

  1. for i in range(n): U2(q[i], 0, pi), U1(q[i], 2.0 * x[i])
  2. CNOT(q[0], q[1]), U1(q[1], 2.0 * (pi - x[0]) * (pi - x[1])), CNOT(q[0], q[1])
  3. step 1 again
  4. CNOT(q[0], q[1]), U1(q[1], 2.0 * (pi - x[0]) * (pi - x[1]))
  5. U1(q[1], -2.0 * (pi - y[0]) * (pi - y[1])), CNOT(q[0], q[1])
  6. for i in range(n): U1(q[i], -2.0 * y[i]), U2(q[i], 0, pi)
  7. CNOT(q[0], q[1]), U1(q[1], -2.0 * (pi - y[0]) * (pi - y[1])), CNOT(q[0], q[1])
  8. step 6 again

The two CNOTs where U(x) meets U(y)† cancel and are left out. The pair phases
use features 0 and 1 only; features past n - 1 are not read.

Parameters:
    qlist: indexable qubit indices, at least max(n_qbits, 2) of them.
    n_qbits: an integer, the number of qubits the per-qubit loops cover.
    weights_x, weights_y: indexable real features (a sample row), at least
        max(n_qbits, 2) of each; each feature is an angle in radians.

Returns:
    A new QCircuit.

Raises:
    TypeError: n_qbits without __index__; a feature the arithmetic refuses; a
        qubit or angle the framework's gate factories refuse.
    IndexError: qlist or a feature vector too short (n_qbits of 0 or 1
        included: the first CNOT needs q[1]).
    ValueError: a qubit index the framework refuses (negative, too large, or
        the same qubit for both ends of a CNOT); loops over more than 65536
        qubits are refused rather than built.

Example:
    >>> c = _build_circuit([0, 1], 2, [0.1, 0.2], [0.3, 0.4])
    >>> len(c.gates())
    26
)doc";

// The count is converted before any gate is built, which is why its errors come first. In the
// example the samples are equal, the inverse map cancels the forward one, and all 1024 shots land
// on '00'. Above 10 qubits the run releases the GIL, so other Python threads may proceed. evaluate
// doesn't call this function: it draws its counts from state overlaps, so a change to the circuit
// must be carried into the sample states too, or the two would disagree.
inline constexpr const char* run_circuit_doc = R"doc(_run_circuit(n_qbits, weights_x, weights_y) -> dict[str, int]

Runs _build_circuit(QProg(n_qbits).qubits(), n_qbits, weights_x, weights_y)
on a new simulator with every qubit k measured into classical bit k, in 1024
shots, and returns the counts: outcome strings of n_qbits characters (highest
classical bit first) mapped to their numbers of shots; only outcomes that
occurred are listed. Shots come from the framework's process-wide generator,
which velmora3.core.seed makes reproducible.

Parameters:
    n_qbits: the number of qubits, an integer of at least 2.
    weights_x, weights_y: indexable real features, at least max(n_qbits, 2)
        of each.

Returns:
    The counts dictionary of the run.

Raises:
    TypeError / ValueError: an n_qbits that QProg refuses; then the errors of
        _build_circuit; ValueError when the final state is not finite (a NaN
        or infinite feature) or too large for this machine's memory.

Example:
    >>> counts = _run_circuit(2, [0.1, 0.2], [0.1, 0.2])
    >>> counts
    {'00': 1024}
)doc";

// Twenty training rows need 20 * 19 / 2 = 190 pairs, while 8 test rows against 20 training rows
// need 160 entries. Each pair is sampled independently, so noise can make the symmetric matrix
// indefinite, hence the clipping. For three samples with off-diagonal values 1, 1 and 0, the
// eigenvalues are 1 and 1 ± √2, and the one near -0.41 is set to 0. Clipping runs last and can
// therefore lift diagonal entries above the 1 written at the start.
inline constexpr const char* class_doc = R"doc(QuantumKernel_tessik(batch_size: int = 100, n_qbits=None)

A quantum kernel for support vector classification. evaluate(x_vec, y_vec)
returns the matrix of kernel values between the samples (rows) of x_vec and
those of y_vec, each the share of the all-zero outcome in 1024 shots of the
feature map of the x sample followed by the inverse feature map of the y
sample (see _build_circuit). The bound method evaluate is a kernel callable:
SVC(kernel=obj.evaluate).

evaluate(x_vec, y_vec=None):
    x_vec: the first samples, an array of shape (nx, d) (one-dimensional: a
        single sample of d features).
    y_vec: the second samples, (ny, d); None or equal to x_vec: the symmetric
        case, with the diagonal 1 without any run, each pair above it run once
        and mirrored, and the matrix made positive semidefinite at the end.
    Returns the kernel matrix, an ndarray of shape (nx, ny).

n_qbits must be given: an integer of at least 2, and at most the number of
features of a sample.

Example: a two-feature classification, two clusters whose encoded states are
nearly orthogonal.
    >>> import numpy as np
    >>> from sklearn.svm import SVC
    >>> from velmora_alg.QSVM import QuantumKernel_tessik
    >>> rng = np.random.default_rng(0)
    >>> centres = [(0.9, 1.7), (2.3, 1.5)]
    >>> train = np.vstack([rng.normal(c, 0.1, (10, 2)) for c in centres])
    >>> train_labels = np.repeat([0, 1], 10)
    >>> test = np.vstack([rng.normal(c, 0.1, (4, 2)) for c in centres])
    >>> test_labels = np.repeat([0, 1], 4)
    >>> kernel = QuantumKernel_tessik(n_qbits=2)
    >>> svc = SVC(kernel=kernel.evaluate).fit(train, train_labels)
    >>> svc.score(test, test_labels)
    1.0
    >>> train_matrix = kernel.evaluate(x_vec=train)              # training kernel
    >>> test_matrix = kernel.evaluate(x_vec=test, y_vec=train)   # testing kernel
    >>> train_matrix.shape, test_matrix.shape
    ((20, 20), (8, 20))
    >>> bool(test_matrix[:4, :10].mean() > 0.5), bool(test_matrix[:4, 10:].mean() < 0.3)
    (True, True)
    >>> SVC(kernel="precomputed").fit(train_matrix, train_labels).score(test_matrix, test_labels)
    1.0
)doc";

// The type check on batch_size runs before either attribute is set, but its value isn't checked
// here: 0 is stored and fails later in evaluate. A negative size is stored too and yields no
// batches, so evaluate leaves every entry off the symmetric diagonal at 0, and a rectangular
// matrix entirely 0. The default n_qbits of None is likewise accepted here and fails in evaluate,
// even for a single sample that needs no run.
inline constexpr const char* init_doc = R"doc(QuantumKernel_tessik.__init__(self, batch_size: int = 100, n_qbits=None)

Stores the settings: _batch_size, the number of consecutive entries gathered
in one batch, and _n_qbits, the number of qubits of every circuit (stored
unchecked; evaluate needs an integer of at least 2).

Parameters:
    batch_size: exactly an int (not a bool, a float, a numpy integer or None).
    n_qbits: the number of qubits.

Raises:
    TypeError: "Argument 'batch_size' has incorrect type (expected int, got
        {type name})", before anything is stored.

Example:
    >>> QuantumKernel_tessik(n_qbits=2)._batch_size
    100
)doc";

// A count of 512 gives 0.5, and a single all-zero shot gives 1/1024, about 0.00098, still above
// the floor of 0.0001. A lone sample has no pairs, so the example returns 1 without a run. NaN
// never equals itself: one NaN row with y_vec omitted still gets its diagonal 1, but passing the
// same array as y_vec makes the comparison fail, takes the rectangular path and raises ValueError.
// As the string is raw, the \n in the dimension message appears in the help as two characters.
inline constexpr const char* evaluate_doc = R"doc(QuantumKernel_tessik.evaluate(self, x_vec: np.ndarray, y_vec: np.ndarray = None) -> np.ndarray

The kernel matrix between the rows of x_vec and those of y_vec.

Parameters:
    x_vec: the first samples, anything numpy's asarray accepts, of one or two
        dimensions (one dimension: a single sample).
    y_vec: the second samples, with as many columns as x_vec; None for x_vec
        itself.

Returns:
    An ndarray of shape (nx, ny). Entry (i, j) is the share of the all-zero
    outcome in 1024 shots of U(x_i) U(y_j)†, or 0.0001 when no shot gave it,
    or exactly 1 without any run when the two rows are equal. When y_vec is
    None or equal to x_vec the diagonal is 1, each pair above it is run once
    and mirrored, and negative eigenvalues are clipped to zero at the end
    (with numpy's symmetric eigensolver, eigh), so the matrix is symmetric
    and positive semidefinite.

    Each distinct sample's state is simulated once; an entry's all-zero count
    is drawn from the binomial distribution of 1024 shots at the squared
    overlap of the two states, the distribution a run of the entry's circuit
    gives, with the framework's process-wide generator (velmora3.core.seed
    makes a call reproducible).

Raises:
    ValueError: "x_vec must be a 1D or 2D array", "y_vec must be a 1D or 2D
        array", and "x_vec and y_vec have incompatible dimensions.\nx_vec has
        {a} dimensions, but y_vec has {b}." before any run; range()'s error for
        a batch size of 0.
    TypeError: an n_qbits by which a string cannot be repeated (the default
        None), before any run.
    The first entry that needs a run raises what _run_circuit would raise for
    it: a too short sample or an n_qbits below 2 (IndexError), a feature that
    is not a number (TypeError), a NaN or infinite feature (ValueError).
    KeyboardInterrupt: Ctrl-C stops the entries within a fraction of a
        second (numpy's eigh at the end, like any numpy call, runs to its
        end first); the kernel object stays usable.

Example:
    >>> import numpy as np
    >>> k = QuantumKernel_tessik(n_qbits=2)
    >>> k.evaluate(np.array([0.3, 0.7]))
    array([[1.]])
)doc";

}  // namespace velmora_alg::halvix_docs
