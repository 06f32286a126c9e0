// Help texts of velmora_alg.Mivesk.Mivesk.
#pragma once

namespace velmora_alg::mivesk::docs {

// Raw strings with the delimiter doc let quotes, brackets and line breaks stand unescaped; a text
// ends at the first )doc followed by a quote. In the example x1 alone gives -1.0, while adding x0
// gives -1.2 + 1.3 - 1 = -0.9 and adding x2 gives 0.9 - 1 - 0.5 = -0.6, so [0, 1, 0] is the single
// minimum.
inline constexpr const char* module_doc = R"doc(Quadratic binary optimisation.

Q(x) = x^T A x + b^T x + c over binary x in {0, 1}^n, given as a SymPy
expression or as a dictionary {"quadratic": A, "linear": b, "constant": c}.

    QuadraticBinary     the problem: evaluation, exhaustive search, register
                        sizing and the circuit that writes Q(x) in two's
                        complement into a value register
    Mivesk_GAS_dunvel   solved by Grover adaptive search (velmora_alg.Grover)
    Mivesk_QAOA         solved by QAOA (velmora_alg.QAOA.qaoa)

Example:
    >>> import sympy as sp
    >>> x0, x1, x2 = sp.symbols("x0 x1 x2")
    >>> f = -0.5*x0*x1 - 0.7*x0*x1 + 0.9*x1*x2 + 1.3*x0 - x1 - 0.5*x2
    >>> QuadraticBinary(f).miveskbytraversal()
    ([[0, 1, 0]], -1.0)
)doc";

// Holds non-ASCII text that pybind11 decodes as UTF-8 when it makes the Python string, so the file
// has to stay in that encoding. The example is 2*x0*x1 - x0 - x1: one variable set gives -1, both
// set give 2 - 2 = 0, the same as none set. That is why two assignments tie.
inline constexpr const char* quadratic_binary_doc = R"doc(QuadraticBinary(problem)

A quadratic function of binary variables, Q(x) = x^T A x + b^T x + c.

Parameters:
    problem: a SymPy expression (any sympy.Basic) in the variables, or a dict
        (subclasses included) with the keys "quadratic" (A: n rows of n
        numbers, or None), "linear" (b: n numbers, or None) and "constant"
        (c). The whole of A counts: a pair i < j contributes A[i][j] + A[j][i]
        and A[i][i] acts as a linear coefficient.

Attributes:
    quadratic, linear, constant: A, b and c. From an expression: float64
    arrays (A strictly upper triangular, squares folded into b, x^k read as
    x) and a float64 scalar; from a dict: the dict's own objects, with None
    parts replaced by integer zeros ([[0]] and [0] when both are None).

Raises:
    ValueError: "Input error." for anything but an expression or a dict;
        "Quadratic size should be eqaul to linear size" for parts of
        different lengths; "无法从给定函数创建多项式：函数中没有变量。" for an
        expression without variables; a monomial of three or more variables;
        "the term sin(x) is not a polynomial in the symbols of ..." for a term
        that is no power of a symbol (it would become a variable of its own);
        "linear contains NaN or infinity" (likewise quadratic), "constant
        must be finite, got inf" (a NaN constant is kept: the function is NaN
        everywhere) and "a coefficient must be finite, ..." for a SymPy
        coefficient beyond the doubles.
    KeyError: a dict without "quadratic", "linear" or "constant".
    TypeError: a part without a length. SymPy's errors from Poly pass through.

Example:
    >>> q = QuadraticBinary({"quadratic": [[0, 2], [0, 0]], "linear": [-1, -1], "constant": 0})
    >>> q.function_value([1, 1]), q.miveskbytraversal()
    (0.0, ([[0, 1], [1, 0]], -1.0))
)doc";

// Mivesk_QAOA defines no __init__ of its own and so shows this text too, while Mivesk_GAS_dunvel
// has a separate one for its extra attribute.
inline constexpr const char* init_doc = R"doc(__init__(self, problem) -> None: reads the problem; see QuadraticBinary.)doc";

// The example sets both variables, so the four entries of A all count: 1 + 2 + 3 + 4 = 10. Reading
// just the upper triangle would give 7, which makes it a quick test that the lower triangle is
// still included.
inline constexpr const char* function_value_doc = R"doc(function_value(self, var_array) -> float

Q at an assignment.

Parameters:
    var_array: n numbers (list, tuple or 1-D array), element k the value of
        variable x_k; expected to be 0 or 1 and not tested.

Returns:
    float(c + sum(b * x) + sum over all i, j of A[i][j] x_i x_j).

Raises:
    ValueError: numpy's broadcasting error for a length that does not match b;
        "var_array contains NaN or infinity"; "linear contains NaN or
        infinity" (likewise quadratic, or an infinite constant) for
        attributes replaced since construction.
    IndexError: positions beyond the rows of A. TypeError: values that are no
    numbers.

Example:
    >>> QuadraticBinary({"quadratic": [[1, 2], [3, 4]], "linear": [0, 0], "constant": 0}).function_value([1, 1])
    10.0
)doc";

// The limit of 20 variables means at most 2^20 = 1,048,576 assignments, and a constant function
// ties on all of them. The example shows that case at its smallest: both parts None leave one
// variable with zero coefficients, so 0 and 1 both reach 4.0.
inline constexpr const char* traversal_doc = R"doc(miveskbytraversal(self) -> tuple[list[list[int]], float]

Exhaustive minimisation over all 2^n assignments, n = len(linear).

Returns:
    (min_index, min_value): every assignment list at which Q is smallest, in
    increasing counter order (x_0 most significant), and that value. With
    plain-number coefficients (ints, floats, float64 arrays) the values are
    computed in C++, with the same rounding as function_value.

Raises:
    ValueError: more than 20 variables (the list of tied assignments must fit
        in memory); NaN or infinite coefficients, as function_value.
    OverflowError: "the function's value overflows double precision" when
        finite coefficients sum beyond the doubles at the minimum. A NaN
        constant gives ([], inf): no value is below +inf.
    Errors of function_value end the search.

Example:
    >>> QuadraticBinary({"quadratic": None, "linear": None, "constant": 4}).miveskbytraversal()
    ([[0], [1]], 4.0)
)doc";

// Worked through for the example: the positive sum is 3, so the positive side needs ceil(log2(4))
// + 1 = 3 qubits, and three bits in two's complement span -4 to 3. The bounds add coefficients
// without asking whether one assignment can reach them, so the size may be larger than strictly
// needed but not smaller.
inline constexpr const char* query_qnumber_doc = R"doc(query_qnumber(self) -> List[int]

Register sizes for cir: [n_key, n_res].

Returns:
    n_key: max(1, len(linear), len(quadratic)), the number of variable qubits.
    n_res: the number of value qubits that hold every value between
        min_val (the sum of all negative coefficients) and max_val (the sum
        of all positive ones) in two's complement: ceil(log2(max_val + 1)) + 1
        for the positive side, ceil(log2(|min_val|)) + 1 for the negative
        side, the larger of the two (0 when every coefficient is 0). Every
        entry of A counts on its own, both triangles and the diagonal.

Raises:
    TypeError: coefficients that do not compare with 0 or are not iterable.
    OverflowError: an infinite coefficient.

Example:
    >>> QuadraticBinary({"quadratic": None, "linear": [3], "constant": 0}).query_qnumber()
    [np.int64(1), 3]
)doc";

// The angle pi*2^(1-m)*2^k*c is 2*pi*c*2^k/2^m, so adding 2^m to c adds whole turns; this is where
// the mod 2^m comes from. In the example m = 3 and X sets x1, so Q = -2 and the phases are -pi/2,
// -pi and -2*pi for k = 0, 1, 2. -2 mod 8 is 6, which reads 110 with the sign qubit first.
inline constexpr const char* cir_doc = R"doc(cir(self, q_key, q_res) -> QCircuit

The circuit that writes Q(x) mod 2^m into the value register q_res (m qubits,
q_res[0] least significant, q_res[-1] the sign bit of the two's-complement
value) for the basis state x held by q_key (variable i on q_key[i]).

Gates, in order: H on each value qubit; for c != 0, U1(q_res[k],
pi*2^(1-m)*2^k*c); for each variable with l_i = b_i + A_ii != 0, the same
phases with l_i, controlled by q_key[i]; for each pair i < j with
v_ij = A_ij + A_ji != 0, with v_ij, controlled by [q_key[i], q_key[j]]; then
the inverse of QFT(q_res). The variable register is never changed. Values
that are not integers leave the value register in a superposition peaked at
the nearest integers.

Parameters:
    q_key: the variable qubits (any sequence of indices).
    q_res: the value qubits, exactly a list of non-negative integers.

Raises:
    TypeError / ValueError: the toolkit's errors for q_res (not a list, bad
        elements, empty); IndexError for a q_key longer than the problem;
        the framework's errors for a bad variable qubit; ValueError "q_key and
        q_res share qubit {q}: ..." when the registers overlap. The attributes
        are read as they are: a NaN coefficient gives NaN angles.

Example:
    >>> q = QuadraticBinary({"quadratic": None, "linear": [1, -2], "constant": 0})
    >>> c = q.cir([0, 1], [2, 3, 4])
    >>> from velmora3.core import CPUQVM, QProg, X
    >>> qvm = CPUQVM(); qvm.run(QProg(5) << X(1) << c, 1)
    >>> max(qvm.result().get_prob_dict([2, 3, 4]).items(), key=lambda kv: kv[1])[0]
    '110'
)doc";

// The example shows the folding of powers: x^2 equals x for a binary x, so 2*x^2 + 3*x becomes
// 5*x. The 2 lands in the linear vector, and the diagonal of the matrix stays 0.
inline constexpr const char* coeff_doc = R"doc(_quadratic_func_to_coeff(quadratic_func) -> tuple

(quadratic, linear, constant) of a SymPy expression read through sympy.Poly:
an n x n float64 array with A[i][j] (i < j) the coefficient of x_i x_j, a
float64 vector with b[i] the coefficient of x_i plus that of x_i^2 (x^k reads
as x), and the float64 constant. Raises ValueError for an expression without
free symbols or with a monomial of three or more variables.

Example:
    >>> import sympy as sp; x = sp.Symbol("x0")
    >>> _quadratic_func_to_coeff(2*x**2 + 3*x + 1)
    (array([[0.]]), array([5.]), np.float64(1.0))
)doc";

// For t = 6 and n = 3 the bits are 110: x_0 takes bit 2, x_1 bit 1 and x_2 bit 0. Counting t
// upwards therefore changes the last variable fastest, which is the order in which
// miveskbytraversal lists its ties.
inline constexpr const char* bit_to_list_doc = R"doc(_bit_to_list(t, n) -> list[int]

The assignment of counter t over n variables, x_0 most significant: x_k is
bit n-1-k of t. Raises IndexError for t >= 2^n, ValueError for n above 2^24.

Example:
    >>> _bit_to_list(6, 3)
    [1, 1, 0]
)doc";

// Positions count from 0, and duplicates are all reported: the value 1 stands at 1 and 3 in the
// example. An item that does not occur leaves nothing to report, so the list is empty.
inline constexpr const char* get_index_doc = R"doc(_get_index(lst, item) -> list[int]

The positions k, ascending, at which lst[k] == item.

Example:
    >>> _get_index((2, 1, 0, 1), 1)
    [1, 3]
)doc";

// A product of two different variables has expectation 1/n^2, but a diagonal entry has 1/n,
// because x * x = x. For the example n = 2, so the sum is 0 + 2/2 + 0 + 2/4 = 1.5. Unlike
// function_value this skips the lower triangle, so a symmetric matrix and its upper half give the
// same result here.
inline constexpr const char* pre_init_doc = R"doc(_pre_init_select(quadratic, linear, constant) -> number

The expected value of Q when every variable is 1 with probability 1/n,
n = len(quadratic): c + sum(b)/n + sum(diag A)/n + sum over i < j of A[i][j]/n^2
(the lower triangle is not read). Raises ZeroDivisionError "float division"
for an empty quadratic.

Example:
    >>> _pre_init_select([[0, 2], [0, 0]], [1, 1], 0)
    1.5
)doc";

// The example seeds both numpy and the simulator, since the search is random and the printed
// result should be repeatable. The expected answer is the one that exhaustive search gives for the
// same function in the module text.
inline constexpr const char* gas_doc = R"doc(Mivesk_GAS_dunvel(problem)

Minimises Q by Grover adaptive search (velmora_alg.Grover.GroverAdaptiveSearch).
The problem is read as by QuadraticBinary; the attribute init_value is set to
the constant.

Example:
    >>> import numpy as np, velmora3.core, sympy as sp
    >>> np.random.seed(1); velmora3.core.seed(1)
    >>> x0, x1, x2 = sp.symbols("x0 x1 x2")
    >>> f = -0.5*x0*x1 - 0.7*x0*x1 + 0.9*x1*x2 + 1.3*x0 - x1 - 0.5*x2
    >>> Mivesk_GAS_dunvel(f).run()
    ([[0, 1, 0]], -1.0)
)doc";

// The order in this sentence is a requirement: the constant exists as an attribute only once the
// problem has been read.
inline constexpr const char* gas_init_doc = R"doc(__init__(self, problem) -> None: reads the problem, then init_value = constant.)doc";

// The signature line repeats the names and defaults set where run is defined, so the two have to
// be changed together. In the example the first threshold is the constant 0, the value of [0, 0];
// [0, 1] and [1, 0] both lie below it at -1, and both are returned.
inline constexpr const char* gas_run_doc = R"doc(run(self, continue_times=5, init_value=None, process_show=False)

Runs the Grover adaptive search on the problem.

Parameters:
    continue_times (int): the number of rounds without improvement after
        which the search stops; exactly an int.
    init_value: the first threshold; None means the constant c.
    process_show: print one line per round when true.

Returns:
    What GroverAdaptiveSearch.run returns: (list of the best assignments, each
    a list of 0/1 in variable order, their value).

Raises:
    TypeError: "Argument 'continue_times' has incorrect type (expected int,
        got {type})". Errors of the search and the callbacks pass through.

Example:
    >>> Mivesk_GAS_dunvel({"quadratic": [[0, 2], [0, 0]], "linear": [-1, -1], "constant": 0}).run()
    ([[0, 1], [1, 0]], -1.0)
)doc";

// With the example's Q = x0 - 2*x1 and threshold 0, the assignments [0, 1] at -2 and [1, 1] at -1
// are negative and change sign, while [0, 0] at 0 and [1, 0] at 1 do not. An assignment equal to
// the threshold gives 0, whose sign bit is clear, so the comparison is strict.
inline constexpr const char* flip_doc = R"doc(_flip_oracle_function(self, q_index_value, current_min) -> QCircuit

The oracle for a threshold: with n = len(quadratic), the first n qubits of
q_index_value are the variables, the rest the value register (in |0...0>,
at least _n_value_function(current_min) qubits). It writes Q(x) - current_min
with cir, applies Z to the sign qubit q_index_value[-1] and uncomputes, so
that exactly the integer-valued assignments with Q(x) < current_min change
sign.

Example:
    >>> g = Mivesk_GAS_dunvel({"quadratic": None, "linear": [1, -2], "constant": 0})
    >>> len(g._flip_oracle_function([0, 1, 2, 3, 4], 0).gates()) > 0
    True
)doc";

// For the example the positive sum is 1 and the negative sum -2, and each side needs 2 qubits. The
// size depends on the threshold: at current_min = -1 the constant becomes 1, the positive sum 2,
// and ceil(log2(3)) + 1 = 3 qubits are needed. A size obtained for one threshold must not be
// reused for another.
inline constexpr const char* n_value_doc = R"doc(_n_value_function(self, current_min) -> int

The value-register size for a threshold: query_qnumber()[1] of the problem
Q(x) - current_min.

Example:
    >>> Mivesk_GAS_dunvel({"quadratic": None, "linear": [1, -2], "constant": 0})._n_value_function(0)
    2
)doc";

// The order is the reverse of function_value's: "10" means x0 = 0 and x1 = 1, so Q = 1*0 - 2*1 =
// -2, and the matching call is function_value([0, 1]). Passing an assignment in variable order
// would silently evaluate a different point unless it reads the same both ways.
inline constexpr const char* value_doc = R"doc(_value_function(self, var_array)

Q at a measured assignment written variable 0 last (a bit string such as
"010" or a list of 0/1), not converted to float.

Raises ValueError / TypeError for items int() refuses, numpy's broadcasting
error or IndexError for a wrong length.

Example:
    >>> Mivesk_GAS_dunvel({"quadratic": None, "linear": [1, -2], "constant": 0})._value_function("10")
    np.int64(-2)
)doc";

// p_1(q) has eigenvalue 0 on |0> and 1 on |1>, so it stands for the binary variable itself, and H
// is diagonal with Q(x) as its entries. The lowest energy is therefore the minimum of Q. With n =
// 3, variable 0 sits on qubit 2, and '010' means that x1 alone is set.
inline constexpr const char* qaoa_doc = R"doc(Mivesk_QAOA(problem)

Minimises Q with QAOA (velmora_alg.QAOA.qaoa.QAOA) on the Hamiltonian
H = sum_v l_v p_1(n-1-v) + sum_{v<w} (A_vw + A_wv) p_1(n-1-v) p_1(n-1-w) + c,
l_v = b_v + A_vv, with p_1(q) = (I - Z_q)/2: variable v on qubit n-1-v, so
outcome strings read x0 x1 ... from left to right.

Example:
    >>> import sympy as sp
    >>> x0, x1, x2 = sp.symbols("x0 x1 x2")
    >>> f = -0.5*x0*x1 - 0.7*x0*x1 + 0.9*x1*x2 + 1.3*x0 - x1 - 0.5*x2
    >>> probs = Mivesk_QAOA(f).run(layer=5, optimizer="SLSQP", optimizer_option={"options": {"eps": 1e-3}})
    >>> max(probs, key=probs.get)
    '010'
)doc";

// The result is a distribution and not an assignment, so the caller picks the most probable key,
// as the example does. There Q = x0 - x1 is 0, -1, 1 and 0 for 00, 01, 10 and 11, so '01' is the
// minimum. layer=None is handed to the driver unchanged; run puts no number in its place.
inline constexpr const char* qaoa_run_doc = R"doc(run(self, layer=None, optimizer='SLSQP', optimizer_option=None)

Builds H and runs QAOA(problem=H).run(layer=layer, loss_type="default",
optimize_type="default", optimizer=optimizer, optimizer_option=optimizer_option).

Parameters:
    layer: the number of QAOA layers (None: 1).
    optimizer: "KETTRIN" (velmora_alg.QAOA.kettrin.kettrin_minimize) or a
        method name of scipy.optimize.minimize ("Nelder-Mead", "Powell", "CG",
        "BFGS", "Newton-CG", "TNC", "COBYLA", "SLSQP", "trust-constr",
        "dogleg", "trust-ncg", "trust-exact", "trust-krylov").
    optimizer_option: None or a dict with "bounds" (one (min, max) pair per
        parameter, None for no bound; parameters are clipped into them) and
        "options" (the method's options).

Returns:
    Element 0 of the driver's result: the outcome probabilities of the
    optimised state, keys over qubits 0..n-1 (x0 first character).

Raises:
    The driver's errors for bad layer, optimizer or options; indexing errors
    of the coefficients.

Example:
    >>> probs = Mivesk_QAOA({"quadratic": None, "linear": [1, -1], "constant": 0}).run(layer=2)
    >>> max(probs, key=probs.get)
    '01'
)doc";

}  // namespace velmora_alg::mivesk::docs
