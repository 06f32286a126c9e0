// Help texts of velmora_alg.Ostrel.Ostrel.
#pragma once

namespace velmora_alg::ostrel_docs {

// Gives Python's help() its texts for a class that finds singular values by training circuits.
// Construction pads the matrix and draws starting angles, Ostrel_min trains them by calling loss
// repeatedly, and the trained vector then goes to return_diag for the values or to max_eig for the
// vectors. The angle vector has one layout throughout, row-register angles first and
// column-register angles after them, so a change to that order touches several of the texts. Each
// text is a raw literal: line breaks and indentation reach the reader exactly as typed.
inline constexpr const char* module_doc = R"doc(Variational singular value decomposition.

The class SVD estimates the singular values and singular vectors of a real
matrix by training two layered ansatz circuits, one on a row register and one
on a column register, until they turn the amplitude-encoded matrix into a
diagonal one.
)doc";

// Padding adds only zero singular values, and dividing by the norm gives the squared entries a sum
// of 1, which amplitude encoding needs. A 3 by 5 matrix gets q0 = 2 and q1 = 3, so it becomes 4 by
// 8 on five qubits, and depth 8 then takes 5 * 8 = 40 angles. The example may read its estimates
// from a second SVD object because trained angles depend on the matrix and depth, while the
// object's own random start matters only to Ostrel_min.
inline constexpr const char* class_doc = R"doc(SVD(matrix_in=None, depth=8)

Variational singular value decomposition of a real matrix.

The matrix is zero-padded to 2^q0 rows by 2^q1 columns, normalised by its
Frobenius norm and amplitude-encoded on q0 + q1 qubits (row index on the first
q0 qubits, column index on the next q1). A layered ansatz of Y rotations and
an open chain of controlled NOTs acts on each register; training minimises
one minus the probability that both registers hold the same value, which
makes U0 Q U1^T diagonal. The diagonal magnitudes times the norm are then the
singular values, and the inverse ansatz circuits on basis states give the
singular vectors.

Parameters:
    matrix_in: anything numpy turns into a two-dimensional array.
    depth: the number of ansatz layers, one of the integers 2 to 10.

Attributes:
    matrix: np.array(matrix_in).
    q0, q1: qubits of the row and of the column register (ceil(log2) of the shape).
    q_matrix: the matrix padded with zero rows below and zero columns on the right.
    normal_value: the Frobenius norm of the matrix.
    iter_depth: depth.
    parameter: the initial angles, (q0 + q1) * depth values pi/2 * U[0, 1) drawn
        from numpy's global generator.

Methods: cir, loss, Ostrel_min, return_diag, max_eig.

Raises:
    TypeError("please input data with 2 dimension !") for a matrix that is not
        two-dimensional (None included).
    ValueError("please input integer number in 2~10 !") for another depth.
    ValueError "matrix contains NaN or infinity" (after those two tests).
    OverflowError for a matrix without rows or columns.

Example:
    >>> import numpy as np
    >>> from velmora_alg.Ostrel import SVD
    >>> np.random.seed(0)
    >>> a = np.random.rand(8, 8)
    >>> par = SVD(a, depth=8).Ostrel_min()
    >>> estimates = np.sort(np.diag(SVD(a, depth=8).return_diag(par)))[::-1]
    >>> exact = np.linalg.svd(a, compute_uv=False)
    >>> print(estimates[:2].round(2), exact[:2].round(2))   # the largest ones agree closely
    [4.15 1.31] [4.15 1.31]
)doc";

// Repeats the signature, so a changed default depth has to be edited here and in class_doc.
inline constexpr const char* init_doc = R"doc(SVD(matrix_in=None, depth=8): see the class help.)doc";

// Angles run layer by layer: with three qubits, qubit 1 of layer 2 reads para[1 + 3*2] = para[7].
// They are read in that order while the gates are built, so a short or non-finite vector fails at
// the first bad entry. The one-qubit example lists no controlled NOT because the chain needs a
// neighbour.
inline constexpr const char* cir_doc = R"doc(cir(qlist, para) -> QCircuit

The ansatz on the register `qlist`: for each of iter_depth layers, RY(qlist[j],
para[j + n*i]) on every qubit j (n = len(qlist), i the layer), then
X(qlist[j + 1]).control(qlist[j]) for j = 0 .. n-2. No gate links the last
qubit back to the first; an empty register gives an empty circuit.

Parameters:
    qlist: the qubit indices of one register, least significant first.
    para: an indexable vector of at least len(qlist) * iter_depth angles (radians).

Raises IndexError when para is too short, the framework's TypeError or
ValueError for a bad qubit or angle, and ValueError "para must be finite, got
nan" for a NaN or infinite angle it reads (later entries are never read).

Example:
    >>> c = SVD([[1, 2], [3, 4]], depth=2).cir([0], [0.1, 0.2])
    >>> [(g.name, g.qubits, g.params) for g in c.gates()]
    [('RY', [0], [0.1]), ('RY', [0], [0.2])]
)doc";

// The row index sits on the low qubits, so amplitude number row + 2^q0 * column falls into row
// `column` of phase, which is why phase is B^T. In the example the norm is sqrt(5) and zero angles
// on one-qubit registers change nothing, so the loss is 1 - (1/5 + 4/5) = 0. The returned index
// counts through the flattened phase and is in the form max_eig takes.
inline constexpr const char* loss_doc = R"doc(loss(ls, return_type=True)

The training loss 1 - sum_k B[k, k]^2, B = U0 Q U1^T / |Q|, computed exactly
from the final state (no sampling): the matrix is amplitude-encoded, the row
ansatz (angles ls[:q0*d]) and the column ansatz (ls[q0*d:(q0+q1)*d]) applied,
and the outcome probabilities validated by the toolkit's
parse_quantum_result_list.

Parameters:
    ls: the parameter vector (ndarray or list); entries beyond (q0+q1)*d are ignored.
    return_type: truthy for the loss, falsy for the pair (phase, index).

Returns:
    A float in [0, 1]; or (phase, index) where phase, shape (2^q1, 2^q0), holds
    the real amplitudes B^T (one row per column-register value) and index is
    np.argmax(abs(phase)).

Raises:
    IndexError for a parameter vector shorter than (q0 + q1) * d.
    ValueError when the matrix cannot be normalised (all zeros, or entries
        that are not finite): this class has no singular values to find then;
        "ls contains NaN or infinity" for a NaN or infinite angle among the
        (q0 + q1) * d that the circuits read.

Example:
    >>> svd = SVD([[1, 0], [0, 2]], depth=2)
    >>> round(svd.loss([0, 0, 0, 0]), 12)    # already diagonal
    0.0
)doc";

// Two qubits per register and four layers give (2 + 2) * 4 = 16 angles, hence the shape (16,). A
// finite-difference gradient evaluates the loss again for each angle, so the cost of a step grows
// with both depth and register size. One seed fixes the whole example, since the matrix is drawn
// first and the constructor then draws the angles from the same generator.
inline constexpr const char* ostrel_min_doc = R"doc(Ostrel_min() -> ndarray

Trains the angles: scipy.optimize.minimize(self.loss, x0=self.parameter,
method="SLSQP", tol=1e-10), with finite-difference gradients and the
optimiser's default iteration limit. Returns the result's x, converged or
not; self.parameter is unchanged, so every call starts from the same angles.

Example:
    >>> import numpy as np
    >>> np.random.seed(1)
    >>> svd = SVD(np.random.rand(4, 4), depth=4)
    >>> par = svd.Ostrel_min()
    >>> par.shape, bool(svd.loss(par) < 1e-6)
    ((16,), True)
)doc";

// Training rewards squared diagonal entries, so an entry may come out negative; abs turns it into
// a singular value. In the example the norm is sqrt(13), phase holds 3/sqrt(13) and 2/sqrt(13),
// and the product restores 3 and 2.
inline constexpr const char* return_diag_doc = R"doc(return_diag(par) -> ndarray

abs(normal_value * phase) for the phase of loss(par, return_type=False): an
array of shape (2^q1, 2^q0) whose diagonal estimates the singular values (in
the order training produced) and whose off-diagonal entries show what
training left undone.

Example:
    >>> svd = SVD([[3, 0], [0, 2]], depth=2)
    >>> svd.return_diag([0, 0, 0, 0])
    array([[3., 0.],
           [0., 2.]])
)doc";

// Since Q = U0^T B U1, undoing an ansatz on basis state k yields the k-th singular vector, and
// real parts suffice because Y rotations and controlled NOTs have real matrices. The modulo picks
// the row value out of a flattened index: with one qubit each, index 3 gives 3 % 2 = 1. A negative
// diagonal entry of B leaves the left and right vectors with opposite signs.
inline constexpr const char* max_eig_doc = R"doc(max_eig(return_mat='0', par=None, max_index=0)

A singular vector read from trained angles: basis state ss = max_index % 2^q0
is prepared on the row register (return_mat "0", left vector, 2^q0 values) or,
as ss mod 2^q1, on the column register (return_mat "1", right vector, 2^q1
values), the inverse of that register's ansatz is applied, and the real parts
of the amplitudes are returned. Any other return_mat (the integer 0 included)
gives None.

Parameters:
    return_mat: "0" or "1".
    par: the parameter vector; required for "0" and "1" (TypeError when None).
    max_index: an integer, such as the index of loss(par, return_type=False).

Raises ValueError for a float max_index (binary formatting fails), and "par
contains NaN or infinity" for a NaN or infinite angle among those the
register's circuit reads (the others are never used).

Example:
    >>> svd = SVD([[3, 0], [0, 2]], depth=2)
    >>> svd.max_eig("0", [0, 0, 0, 0], 1)
    array([0., 1.])
)doc";

}  // namespace velmora_alg::ostrel_docs
