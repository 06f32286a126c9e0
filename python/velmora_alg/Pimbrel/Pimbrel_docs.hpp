// Help texts of velmora_alg.Pimbrel.Pimbrel.
#pragma once

namespace velmora_alg::pimbrel::docs {

// Gives Python's help() its texts for a class that loads a probability distribution into a quantum
// state using few coefficients. The constructor stores the square roots of the padded
// distribution, Transform changes their basis, select_top_n_complex_numbers drops the small ones,
// quantum_cir turns the rest into gates, and Quantum_Res simulates that circuit. Mode and cut are
// stored unchecked by the constructor and tested when a circuit is built, so a wrong value shows
// up late. The documented order of the checks is part of the behaviour callers see.
inline constexpr const char* module_doc = R"doc(Sparse state encoding.

QSpare_Code prepares, with few coefficients, a quantum state whose outcome
probabilities approximate a discrete probability distribution p: the
amplitudes sqrt(p) are taken to the Walsh-Hadamard or the discrete Fourier
basis, only the largest coefficients are kept, and the renormalised sparse
vector is loaded with the framework's amplitude encoder and carried back to the
computational basis by a Hadamard layer (Walsh) or the toolkit's QFT (Fourier).
)doc";

// The example's 2^10 points need 10 qubits, so its cut of 20 equals the default 2 * 10.
// Reassigning prob alone has no effect on later circuits, since they start from amp. Its smooth
// density is what lets 20 of 1024 coefficients suffice; a jagged distribution spreads over more of
// them.
inline constexpr const char* class_doc = R"doc(QSpare_Code(prob_list=None, cut_length=None, mode='walsh')

Sparse amplitude encoding of a probability distribution.

The amplitudes amp = sqrt(prob) are transformed to the Walsh-Hadamard basis
(mode "walsh") or the discrete Fourier basis (mode "fourier"); the cut
coefficients of largest magnitude are kept, renormalised and loaded with the
framework's amplitude encoder, and a Hadamard layer or the toolkit's QFT
carries the state back. Keeping every coefficient reproduces prob exactly.

Attributes (set by the constructor; the methods read amp, qubits_num, cut and
mode at every call, so reassigning cut or mode changes later circuits):
    prob: float64 array of length 2^qubits_num: the input divided by its sum,
        padded at the end with zeros.
    qubits_num: int, ceil(log2(number of input elements)).
    amp: float64 array, sqrt(prob) elementwise; its Euclidean norm is 1.
    cut: the caller's cut_length, or 2 * qubits_num when it was None.
    mode: the caller's mode ("walsh" or "fourier" are meaningful).

Methods:
    select_top_n_complex_numbers(arr, n), Transform(amp), quantum_cir(qubits),
    Quantum_Res().

Example (a normal density sampled at 2^10 points, 20 Fourier coefficients):
    >>> import numpy as np
    >>> import matplotlib.pyplot as plt
    >>> x = np.linspace(-4, 4, 2**10)
    >>> p = np.exp(-x**2 / 2)
    >>> p = p / p.sum()
    >>> code = QSpare_Code(p, cut_length=20, mode="fourier")
    >>> res = code.Quantum_Res()
    >>> float(np.abs(np.array(res) - p).max()) < 1e-6    # the peak is 0.0031
    True
    >>> fig, ax = plt.subplots()
    >>> lines = ax.plot(x, p, label="input") + ax.plot(x, res, label="encoded, 20 coefficients")
    >>> legend = ax.legend()
    >>> plt.show()
)doc";

// Three elements give ceil(log2(3)) = 2 qubits, hence one padded zero and a default cut of 4. A
// sum of 1.0005 is accepted and divided out, so prob may differ slightly from the input. A NaN
// element passes the negative test, as NaN < 0 is false, and is caught by the sum test. Code
// catching ValueError misses the sum failure, because Warning is not a subclass of it.
inline constexpr const char* init_doc = R"doc(QSpare_Code.__init__(self, prob_list=None, cut_length=None, mode='walsh') -> None

Checks the distribution, normalises and pads it, and sets prob, qubits_num,
amp, cut and mode (see the class help).

Parameters:
    prob_list: a list (or list subclass) or a numpy ndarray of probabilities;
        every top-level element must be a float (numpy float64 scalars count;
        ints, bools, float32 and the rows of a 2-D array do not). Zeros are
        allowed; the sum must be within 0.001 of 1 and is divided out.
    cut_length: the number of coefficients to keep, an exact int above 0, or
        None for 2 * qubits_num. Not tested here: the circuit builders test it.
    mode: "walsh" or "fourier". Not tested here: Transform tests it.

Raises (the first failing check, in this order):
    ValueError: "prob list should be supported" (prob_list is None);
        "prob_list should be np.ndarray or list" (a tuple or other type);
        "at least one number in the prob_list " (empty; the text ends with a
        blank); "elements of prob_list should be float type";
        "prob must > 0" (a negative element).
    Warning: the built-in Warning class raised as an exception, "sum of prob
        list should be 1", when the sum differs from 1 by more than 0.001 or
        is NaN.
    TypeError: len() of a 0-d array.

Example:
    >>> code = QSpare_Code([0.1, 0.2, 0.7])
    >>> code.qubits_num, code.prob.tolist(), code.cut
    (2, [0.1, 0.2, 0.7, 0.0], 4)
)doc";

// Selection goes by magnitude but the original signed or complex values are kept in place, so
// positions still name their basis states. In the example the magnitudes are 3, 4 and 1, and the 1
// is zeroed. For a tie, [1, -1, 1] with n = 2 gives [1, -1, 0]. A cut can split a conjugate pair:
// with N = 8 it may keep X_1 and drop X_7.
inline constexpr const char* select_doc = R"doc(QSpare_Code.select_top_n_complex_numbers(self, arr, n)

Keeps the n entries of arr of largest magnitude (modulus for complex entries)
and sets every other entry to zero. Reads nothing of the object.

Parameters:
    arr: a one-dimensional array, or anything numpy.asarray makes one of.
    n: an exact int above 0; n >= len(arr) keeps every entry.

Returns:
    A new one-dimensional ndarray of arr's length and element type.

Ties: among entries of equal magnitude at the boundary of the kept set, the
ones of lower index are kept (the Fourier coefficients of a real input come in
conjugate pairs of equal magnitude, so X_k is kept before X_(N-k)). A NaN
magnitude ranks above every number.

Raises:
    ValueError: "n must > 0 and with class int" when n is not exactly an int
        (bool, numpy integers and 3.0 are refused) or n <= 0; "arr must be a
        one-dimensional array" otherwise-shaped input.
    What numpy raises converting arr or taking the abs of its elements
    propagates.

Example:
    >>> import numpy as np
    >>> QSpare_Code([0.5, 0.5]).select_top_n_complex_numbers(np.array([3.0, -4.0, 1.0]), 2)
    array([ 3., -4.,  0.])
)doc";

// The two modes scale differently: Walsh coefficients keep the norm of amp, while Fourier ones are
// larger by sqrt(N). For the example's input, Walsh gives [1, 0] and Fourier about [1.414, 0]. A
// common factor does not change which coefficients are largest, and quantum_cir renormalises after
// the cut, so the difference never reaches the circuit.
inline constexpr const char* transform_doc = R"doc(QSpare_Code.Transform(self, amp)

The coefficients of amp in the basis the object's mode names.

    "walsh":   c_k = (1/sqrt(N)) * sum_j (-1)^popcount(j & k) * amp_j, SymPy's
               fwht (natural order) divided by sqrt(N), N = 2^qubits_num;
               an argument whose length is not a power of two is padded with
               zeros first, as fwht does. A float64 array.
    "fourier": X_k = sum_j amp_j * exp(-2 pi i j k / len(amp)), SciPy's fft
               with its default normalisation. A complex128 array.

Parameters:
    amp: a sequence of numbers (quantum_cir passes the object's amp). It is
        not modified.

Returns:
    A new one-dimensional ndarray.

Raises:
    ValueError: "mode only support walsh or fourier" when mode is not exactly
        one of these strings (case matters); an argument longer than any
        state this machine's memory could hold (refused before the transform
        starts).
    Errors of fwht, of fft and of converting a Walsh coefficient to float
    propagate.

Example:
    >>> import numpy as np
    >>> QSpare_Code([0.5, 0.5]).Transform(np.array([0.5**0.5, 0.5**0.5]))
    array([1., 0.])
)doc";

// In the example the Walsh coefficients are about 0.972, -0.108, -0.208 and -0.023. A cut of 2
// keeps the first and third, which renormalise to 0.978 and -0.210. The Hadamards then give
// amplitudes (0.978 - 0.210)/2 = 0.384 and (0.978 + 0.210)/2 = 0.594, whose squares are 0.148 and
// 0.352. Renormalising must come after the cut, since dropping entries shortens the vector and a
// state needs norm 1.
inline constexpr const char* circuit_doc = R"doc(QSpare_Code.quantum_cir(self, qubits) -> QCircuit

The circuit that prepares, from the all-zero state of the listed qubits, the
sparse approximation of amp: Transform(amp), then
select_top_n_complex_numbers(..., cut), renormalised, loaded with the
framework's amplitude encoder (bit b of an index on qubits[b]), then H on
every listed qubit (Walsh) or the toolkit's QFT(qubits) (Fourier).

Parameters:
    qubits: the register, handed to the encoder unchanged (2^len(qubits)
        must equal the number of coefficients); in Fourier mode it must be
        exactly a list, as QFT requires.

Returns:
    A new QCircuit.

Raises:
    ValueError: "mode only support walsh or fourier" (before anything is
        built); "n must > 0 and with class int" for a cut that is not an
        exact int above 0 (the default cut of a one-element prob_list is 0).
    Errors of the framework's encoder and gates (a length mismatch, repeated
    or negative qubits) and of QFT (an empty or non-list register) propagate.

Example:
    >>> from velmora3.quantum_info import StateVector
    >>> code = QSpare_Code([0.1, 0.2, 0.3, 0.4], cut_length=2)
    >>> (abs(StateVector(2).evolve(code.quantum_cir([0, 1])).ndarray()) ** 2).round(3)
    array([0.148, 0.148, 0.352, 0.352])
)doc";

// The result has the padded length, so three inputs return four values. The example is exact
// because the default cut of 4 keeps all 2^2 coefficients. From three qubits on the default no
// longer does: it keeps 6 of 8, and the list is then generally an approximation of prob.
inline constexpr const char* result_doc = R"doc(QSpare_Code.Quantum_Res(self) -> list

Runs quantum_cir(QProg(qubits_num).qubits()) on a new CPUQVM (1000 shots;
without measurements the probabilities are exact) and returns the outcome
probabilities through parse_quantum_result_list.

Returns:
    A list of 2^qubits_num floats: entry k is the probability of the outcome
    of value k, qubit 0 least significant.

Raises:
    The errors of quantum_cir; ValueError for a register the machine's memory
    cannot simulate; the toolkit's errors for an invalid outcome list.

Example:
    >>> [round(p, 4) for p in QSpare_Code([0.1, 0.2, 0.7]).Quantum_Res()]
    [0.1, 0.2, 0.7, 0.0]
)doc";

}  // namespace velmora_alg::pimbrel::docs
