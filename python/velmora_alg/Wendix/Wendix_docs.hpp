// Help texts of velmora_alg.Wendix.Wendix.
#pragma once

namespace velmora_alg::wendix::wendix_docs {

// Installed through m.doc() before the module's imports run. The doc delimiter lets the texts in
// this namespace hold parentheses and quotes: a literal ends only at a closing parenthesis
// followed by doc and a quote. Being inline constexpr, the pointers can be defined in a header
// that several sources include.
inline constexpr const char* module_doc = R"doc(Quantum support vector regression.

Quantum_SVR is a support vector regressor whose kernel is the fidelity of
two-qubit encodings of the samples, computed on the framework's state-vector
simulator. The constructor standardises the inputs and brings them to two
features; get_res trains scikit-learn's SVR with the kernel and predicts the
training inputs; show_res draws the fitted surface.

Started as the main program (python -m velmora_alg.Wendix.Wendix), the module
fits 100 random two-feature samples and shows the fitted surface; without a
display the figure is drawn with Matplotlib's Agg back end.
)doc";

// build_class puts this text into the class body as __doc__. Each value acts twice, on opposite
// qubits: a turns qubit 0 about Y and qubit 1 about X. The kernel is periodic in the angles, so a
// value of 1 does not prove two samples equal: against [0, 0], a sample [a, 0] scores (1 +
// cos(a)^2) / 2, which is 0.5 at a = pi/2 and 1 again at a = pi.
inline constexpr const char* class_doc = R"doc(Quantum_SVR(x, y)

Support vector regression with a quantum fidelity kernel.

Each sample's two feature values a, b (radians) are encoded into two qubits by
H on both, RY(a) and RY(b), CZ, then RX(b) and RX(a); the kernel value of two
samples is |<00| U(s2)^dagger U(s1) |00>|^2, the fidelity of their encodings.

Parameters:
    x: the n training inputs, a two-dimensional array of n rows (samples) by
        d >= 1 columns (features), or anything StandardScaler accepts as such.
    y: the n training targets; kept as given.

Attributes:
    x: ndarray of floats, shape (n, 2): the inputs standardised (mean 0,
        variance 1 per column), then widened with a column of zeros when d is
        1, or reduced to their two principal components (PCA) when d >= 2.
    y: the targets: the very object passed in, not copied or converted.

Methods:
    cir_real(qb, cs)  static: the encoding circuit of the values cs on qubits qb
    dist(x, y)        the fidelity of two samples, one simulator run
    k_kernel(X, Y)    the kernel matrix of two sets of samples
    get_res()         trains an SVR, returns (predictions for x, y)
    show_res()        trains an SVR and shows its fitted surface

Every call of get_res or show_res trains a new regressor; nothing is kept.

Raises:
    Errors of StandardScaler and PCA (ValueError for input that is not
    two-dimensional, has no rows or is not numeric) propagate from the
    constructor; a y of the wrong length is found by SVR in get_res/show_res;
    ValueError "y contains NaN or infinity" in the constructor and again
    before each training (the regressor would train on it without a word).

Example (the module's demonstration):
    >>> import numpy as np
    >>> X = np.random.rand(100, 2) * 10
    >>> y = 2 * np.sin(X[:, 0]) + 1.5 * np.cos(X[:, 1])
    >>> Quantum_SVR(X, y).show_res()
)doc";

// Scaling comes before PCA, so a column with large units does not dominate the components. In the
// example the column 1, 2, 4 has mean 7/3 and standard deviation about 1.247, giving -1.069,
// -0.267 and 1.336, each then paired with a zero. Two-feature input still goes through PCA, so the
// columns of self.x need not match those of x. The bound lambda returns None because Python
// rejects any other result from __init__.
inline constexpr const char* init_doc = R"doc(Quantum_SVR.__init__(self, x, y) -> None

Standardises x with a new StandardScaler, then widens it with zero columns
to two features (one feature) or reduces it to two principal components with
a new PCA(n_components=2) (two or more features, two included); sets self.x to
the result and self.y to y itself.

Parameters:
    x: a two-dimensional array of samples by features (d >= 1).
    y: the targets, one per sample; their number is checked by the regressor
        when it trains.

Raises:
    ValueError, TypeError: from StandardScaler or PCA, for input they refuse
    (not two-dimensional, no rows, not numeric, NaN or infinite values, fewer
    than two samples or features for two components).
    ValueError: "y contains NaN or infinity".

Example:
    >>> m = Quantum_SVR([[1.0], [2.0], [4.0]], [0.5, 1.0, 2.0])
    >>> m.x.shape
    (3, 2)
)doc";

// The error order follows encoding_circuit: length and memory check, H layer, Y rotations, CZ, X
// rotations. A single qubit with no values therefore fails on cs[0], not at the CZ. For three
// qubits the circuit has 3 * 3 + 1 = 10 gates, and RX on qb[0] reads cs[2]. Within a rotation the
// qubit is converted before the angle, so a bad qubit is reported first.
inline constexpr const char* cir_real_doc = R"doc(cir_real(qb, cs) -> QCircuit

Static method: the encoding circuit of the values cs on the qubits qb. With
n = len(qb): H on every element of qb in order, RY(qb[i], cs[i]) for i < n,
CZ(qb[0], qb[1]), then RX(qb[i], cs[n-1-i]) for i < n (the values in reverse
order). Values of cs beyond the first n are ignored. For qb = [0, 1] and
cs = [a, b] these are the seven gates H(0), H(1), RY(0, a), RY(1, b),
CZ(0, 1), RX(0, b), RX(1, a).

Parameters:
    qb: a sequence of qubit indices (at least two).
    cs: a sequence of at least len(qb) angles in radians.

Returns:
    A new QCircuit.

Raises:
    IndexError: fewer than two qubits (at the CZ step), fewer values than
        qubits (in the Y-rotation layer).
    TypeError, ValueError: the framework's gate factories refusing a qubit
        (not an integer, negative, too large, CZ on one qubit twice) or an
        angle (not a real number); ValueError "cs must be finite, got nan"
        for a NaN or infinite value the circuit reads.
    MemoryError: a qb so long that its circuit cannot fit in memory.

Example:
    >>> c = Quantum_SVR.cir_real([0, 1], [0.3, 1.2])
    >>> [g.name for g in c.gates()]
    ['H', 'H', 'RY', 'RY', 'CZ', 'RX', 'RX']
)doc";

// While self.cir_real is the class's own, distance reads both samples in C++, x fully before y,
// and only their first two values. That route converts angles without cir_real's "cs must be
// finite" check, which is why a non-finite value surfaces from the result validation instead. A
// replaced cir_real is looked up anew for each sample and called with the qubit list, so overrides
// take effect.
inline constexpr const char* dist_doc = R"doc(dist(self, x, y) -> float

The fidelity |<00| U(y)^dagger U(x) |00>|^2 of two samples: a new simulator
runs QProg(2) << cir_real([0, 1], x) << cir_real([0, 1], y).dagger() with 1000
shots (no measurement: the probabilities are exact), the outcome dictionary is
validated by parse_quantum_result_dict, and its value under "00" is returned.
It is 1 for equal samples and symmetric in x and y, up to rounding.

Parameters:
    x, y: samples, each a sequence of (at least) two feature values.

Returns:
    A float in [0, 1].

Raises:
    IndexError, TypeError: a sample with fewer than two values, or values
        that are not real numbers (from cir_real).
    ValueError: "测量概率总和为nan，不符合归一化条件（应为1.0）" from the
        toolkit's validation when a value is NaN or infinite.

Example:
    >>> m = Quantum_SVR([[0.0, 1.0], [1.0, 0.0], [2.0, 2.0]], [0, 1, 2])
    >>> round(m.dist([0.4, -1.1], [0.4, -1.1]), 12)
    1.0
)doc";

// build_class hands kernel_matrix the original dist and cir_real, so that replacements can be
// recognised. The short route gives the same number because <00| U(y)^dagger U(x) |00> is the
// inner product of the two encoded states, four amplitudes each. For 100 samples against 100, that
// means at most 200 encodings for 10,000 entries. Row order decides which error appears: a bad
// Y[1] is met at entry (0, 1), before a bad X[1] at (1, 0).
inline constexpr const char* k_kernel_doc = R"doc(k_kernel(self, X, Y) -> numpy.ndarray

The kernel matrix: a float64 array of shape (len(X), len(Y)) whose entry
(i, j) is dist(X[i], Y[j]). This bound method is the kernel callable that the
object's regressors use.

Each sample is encoded and simulated once and the entries are the squared
overlaps of the encoded states, equal to one dist run per entry up to
rounding; a subclass or instance that replaces dist or cir_real gets its own
dist called for every entry. With an empty X or Y the matrix has no rows or no
columns and nothing is simulated.

Parameters:
    X, Y: sequences of samples, such as arrays of shape (a, 2) and (b, 2).

Returns:
    numpy.ndarray of float64, shape (len(X), len(Y)), entries in [0, 1].

Raises:
    The errors of dist, for the first entry (row by row) that raises them;
    TypeError for X or Y without a length; MemoryError for a matrix too large
    for this machine's memory.

Example:
    >>> m = Quantum_SVR([[0.0, 1.0], [1.0, 0.0], [2.0, 2.0]], [0, 1, 2])
    >>> K = m.k_kernel(m.x, m.x)
    >>> K.shape, bool(abs(K - K.T).max() < 1e-12)
    ((3, 3), True)
)doc";

// For n samples the fit and the prediction each ask for an n by n kernel matrix, so the
// three-sample example needs 9 + 9 entries. scikit-learn passes a callable kernel just the two
// sample arrays; gamma is not applied to its values. Returning self.y itself means that a caller
// who modifies it in place also changes the targets of the next training.
inline constexpr const char* get_res_doc = R"doc(get_res(self) -> tuple

Trains a new scikit-learn SVR(kernel=self.k_kernel, gamma=0.1) on (self.x,
self.y) and predicts self.x. The fit evaluates the kernel of the training
inputs against themselves, the prediction against them again.

Returns:
    (y_ppp, y): the predictions, an ndarray of n floats, and self.y itself
    (the object passed to the constructor).

Raises:
    Errors of SVR (ValueError for a y whose length differs from the number of
    samples, or targets that are not numbers) and of k_kernel.

Example:
    >>> m = Quantum_SVR([[0.0, 1.0], [1.0, 0.0], [2.0, 2.0]], [0.0, 1.0, 2.0])
    >>> y_ppp, y = m.get_res()
    >>> y_ppp.shape, y is m.y
    ((3,), True)
)doc";

// The axes show self.x, meaning standardised values or principal components, not the columns the
// caller passed in. The grid has 900 points, so with 100 training samples the surface takes 90,000
// kernel entries on top of the 10,000 for the fit. Training first means that a failed fit leaves
// no empty figure open.
inline constexpr const char* show_res_doc = R"doc(show_res(self) -> None

Trains a new SVR(kernel=self.k_kernel, gamma=0.1) on (self.x, self.y) and
shows one new figure (10 x 7 inches) with a 3-D axes: the training samples
as points (column 0 and column 1 of x, y) in "darkorange" labelled "data",
and the predictions over a 30 x 30 grid spanning the two features as a
surface in "navy" with alpha 0.5 labelled "SVR prediction". Axis labels are
"X[:, 0]", "X[:, 1]" and "y", the title "SVR with 2-Dimensional Input". Then
plt.show(); no legend, nothing saved, the figure is left open.

Raises:
    The errors of training (as get_res), before any figure exists, and of
    Matplotlib's plotting calls.

Example:
    >>> m = Quantum_SVR([[0.0, 1.0], [1.0, 0.0], [2.0, 2.0]], [0.0, 1.0, 2.0])
    >>> m.show_res()
)doc";

// Having two features, the demonstration takes the constructor's PCA branch, so the surface is
// drawn over components and not over the X stored in the namespace. The inputs lie in [0, 10) and
// the targets within -3.5 to 3.5, the sum of the two amplitudes. The back end is chosen before the
// figure is made, so the run can finish without a display.
inline constexpr const char* demonstration_doc = R"doc(_demonstration(namespace) -> None

The module's demonstration, run when the module is started as the main
program: sets n_samples = 100 and n_features = 2, X = np.random.rand(100, 2)
* 10 and y = 2 sin(X[:, 0]) + 1.5 cos(X[:, 1]) in `namespace`, then
Quantum_SVR(X, y).show_res(). Without a display (no DISPLAY or
WAYLAND_DISPLAY on Linux) Matplotlib is switched to the Agg back end first.

Parameters:
    namespace: exactly a dict, the main program's globals.

Raises:
    TypeError: "Argument 'namespace' has incorrect type (expected dict, got
        {type name})".

Example:
    >>> _demonstration({})
)doc";

}  // namespace velmora_alg::wendix::wendix_docs
