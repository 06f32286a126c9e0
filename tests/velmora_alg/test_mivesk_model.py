"""QuadraticBinary of velmora_alg.Mivesk: reading problems, evaluation,
exhaustive search, register sizing and the small helpers."""
import inspect
import math
from collections import defaultdict

import numpy as np
import pytest
import sympy as sp

from velmora_alg.Mivesk import Mivesk_GAS_dunvel, Mivesk_QAOA, QuadraticBinary
from velmora_alg.Mivesk import Mivesk as mod

x0, x1, x2 = sp.symbols("x0 x1 x2")
EXAMPLE = -0.5 * x0 * x1 - 0.7 * x0 * x1 + 0.9 * x1 * x2 + 1.3 * x0 - x1 - 0.5 * x2


def problem(quadratic, linear, constant):
    return {"quadratic": quadratic, "linear": linear, "constant": constant}


# --- module load ---------------------------------------------------------------

def test_module_body_names():
    for name in ["Union", "Optional", "List", "np", "QCircuit", "U1", "Z", "PauliOperator", "sp",
                 "hadamard_circuit", "QFT", "Grover", "GroverAdaptiveSearch", "qaoa"]:
        assert hasattr(mod, name), name
    assert issubclass(Mivesk_GAS_dunvel, QuadraticBinary) and issubclass(Mivesk_QAOA, QuadraticBinary)
    assert str(inspect.signature(QuadraticBinary.query_qnumber)) == "(self) -> 'List[int]'"
    assert str(inspect.signature(Mivesk_GAS_dunvel.run)) == "(self, continue_times=5, init_value=None, process_show=False)"
    for obj in [QuadraticBinary, QuadraticBinary.cir, mod._bit_to_list, Mivesk_QAOA.run, mod._pre_init_select]:
        assert "Example" in obj.__doc__


# --- reading an expression -------------------------------------------------------

def test_example_expression():
    q = QuadraticBinary(EXAMPLE)
    np.testing.assert_allclose(q.quadratic, [[0, -1.2, 0], [0, 0, 0.9], [0, 0, 0]])
    np.testing.assert_allclose(q.linear, [1.3, -1, -0.5])
    assert q.quadratic.dtype == np.float64 and q.linear.dtype == np.float64
    assert type(q.constant) is np.float64 and q.constant == 0.0
    assert q.function_value([0, 1, 0]) == -1.0
    assert q.miveskbytraversal() == ([[0, 1, 0]], -1.0)


@pytest.mark.parametrize("expr, quadratic, linear, constant", [
    (2 * x0 ** 2 + 3 * x0 + 1, [[0.0]], [5.0], 1.0),
    (x1 * x0 + 4, [[0, 1], [0, 0]], [0, 0], 4.0),
    (sp.Rational(1, 2) * x0 - x1, [[0, 0], [0, 0]], [0.5, -1], 0.0),
    # powers reduce with x^k = x for binary variables
    (x0 ** 3 + x0 ** 2 * x1 - x0 * x1, [[0, 0], [0, 0]], [1, 0], 0.0),
])
def test_coefficients(expr, quadratic, linear, constant):
    A, b, c = mod._quadratic_func_to_coeff(expr)
    np.testing.assert_allclose(A, quadratic)
    np.testing.assert_allclose(b, linear)
    assert c == constant


def test_reduced_powers_keep_the_function_on_binary_points():
    expr = 3 * x0 ** 2 * x1 - 2 * x1 ** 4 + x2 ** 3 - x0 * x2
    q = QuadraticBinary(expr)
    for bits in np.ndindex(2, 2, 2):
        assert q.function_value(list(bits)) == pytest.approx(float(expr.subs(dict(zip([x0, x1, x2], bits)))))


@pytest.mark.parametrize("bad, error, text", [
    (sp.Integer(5), ValueError, "无法从给定函数创建多项式：函数中没有变量。"),
    (5, ValueError, "Input error."),
    ([1, 2], ValueError, "Input error."),
    (None, ValueError, "Input error."),
    (x0 * x1 * x2, ValueError, "three or more variables"),
    (sp.I * x0, TypeError, None),
])
def test_bad_problems(bad, error, text):
    with pytest.raises(error, match=text):
        QuadraticBinary(bad)


# --- reading a dictionary ---------------------------------------------------------

def test_dict_parts_are_kept_as_given():
    A, b = [[0, 1], [0, 0]], np.array([1.5, -2.0])
    q = QuadraticBinary(problem(A, b, 3))
    assert q.quadratic is A and q.linear is b and q.constant == 3


@pytest.mark.parametrize("quadratic, linear, want_q, want_l", [
    (None, [1, 2], [[0, 0], [0, 0]], [1, 2]),
    ([[1, 2], [3, 4]], None, [[1, 2], [3, 4]], [0, 0]),
    (None, None, [[0]], [0]),
])
def test_defaults(quadratic, linear, want_q, want_l):
    q = QuadraticBinary(problem(quadratic, linear, 4))
    assert q.quadratic == want_q and q.linear == want_l
    if quadratic is None and linear is not None:
        assert q.quadratic[0] is not q.quadratic[1]


def test_missing_keys_and_sizes():
    with pytest.raises(KeyError, match="constant"):
        QuadraticBinary({"quadratic": None, "linear": [1]})
    with pytest.raises(KeyError, match="quadratic"):
        QuadraticBinary({"linear": [1], "constant": 0})
    with pytest.raises(KeyError, match="constant"):
        QuadraticBinary({"quadratic": [[1]], "linear": None})
    with pytest.raises(ValueError, match="Quadratic size should be eqaul to linear size"):
        QuadraticBinary(problem([[0, 0], [0, 0]], [1, 2, 3], 0))
    with pytest.raises(TypeError):
        QuadraticBinary(problem(None, 3, 0))
    # a dict subclass supplies its own defaults
    q = QuadraticBinary(defaultdict(lambda: None, linear=[1, 1]))
    assert q.constant is None and q.quadratic == [[0, 0], [0, 0]]


# --- evaluation and exhaustive search --------------------------------------------

@pytest.mark.parametrize("prob, x, value", [
    (problem([[1, 2], [3, 4]], [0, 0], 0), [1, 1], 10.0),
    (problem([[1, 2], [3, 4]], [0, 0], 0), [1, 0], 1.0),
    (problem([[1]], [1], 0), [2], 6.0),
    (problem(None, [1, -2], 0.5), (0, 1), -1.5),
])
def test_function_value(prob, x, value):
    result = QuadraticBinary(prob).function_value(x)
    assert type(result) is float and result == value


def test_function_value_errors():
    q = QuadraticBinary(problem([[1, 2], [3, 4]], [0, 0], 0))
    with pytest.raises(ValueError):
        q.function_value([1, 0, 1])
    q = QuadraticBinary(problem(None, [1, 2], 0))
    q.quadratic = [[1]]
    with pytest.raises(IndexError):
        q.function_value([1, 1])


@pytest.mark.parametrize("prob, result", [
    (problem(None, None, 4), ([[0], [1]], 4.0)),
    (problem([[0, 2], [0, 0]], [-1, -1], 0), ([[0, 1], [1, 0]], -1.0)),
    (problem([], [], 2.5), ([[]], 2.5)),
    (problem(None, [1, 2], math.nan), ([], math.inf)),
])
def test_traversal(prob, result):
    assert QuadraticBinary(prob).miveskbytraversal() == result


def brute_force(A, b, c):
    n = len(b)
    best, where = math.inf, []
    for i in range(2 ** n):
        x = [(i >> (n - 1 - k)) & 1 for k in range(n)]
        quadratic_part = 0.0   # a plain accumulator: the built-in sum of floats compensates
        for r in range(n):
            for s in range(n):
                quadratic_part += float(A[r][s] * x[r] * x[s])
        value = float(c + sum(np.array(b) * np.array(x)) + quadratic_part)
        if best > value:
            best, where = value, [x]
        elif best == value:
            where.append(x)
    return where, best


@pytest.mark.parametrize("seed", range(4))
@pytest.mark.parametrize("kind", ["int-list", "float-array", "fractions"])
def test_traversal_matches_the_interpreter(seed, kind):
    rng = np.random.default_rng(seed)
    n = 5
    A = rng.integers(-2, 3, (n, n))
    b = rng.integers(-2, 3, n)
    if kind == "int-list":
        A, b, c = A.tolist(), b.tolist(), int(rng.integers(-3, 3))
    elif kind == "float-array":
        A, b, c = A * 0.1, b * 0.3, 0.7
    else:
        from fractions import Fraction
        A = [[Fraction(int(v), 3) for v in row] for row in A]
        b, c = [Fraction(int(v), 7) for v in b], Fraction(1, 5)
    assert QuadraticBinary(problem(A, b, c)).miveskbytraversal() == brute_force(A, b, c)


def test_traversal_size_limit():
    with pytest.raises(ValueError, match="at most 20 variables"):
        QuadraticBinary(problem(None, [0] * 21, 0)).miveskbytraversal()


# --- register sizing ----------------------------------------------------------------

@pytest.mark.parametrize("prob, sizes", [
    (EXAMPLE, [3, 3]),
    (problem(None, None, 0), [1, 0]),
    (problem(None, [1], 0), [1, 2]),
    (problem(None, [3], 0), [1, 3]),
    (problem(None, [-1], 0), [1, 1]),
    (problem(None, [-4], 0), [1, 3]),
    (problem(None, [1], 5), [1, 4]),
    (problem(None, [1], -5), [1, 4]),
    (problem([[0, 2], [-2, 0]], [0, 0], 0), [2, 3]),
    (problem([[3]], [0], 0), [1, 3]),
    (problem(None, [-0.5], 0), [1, 0]),
    (problem(None, [-0.2], 0), [1, 0]),
    (problem([], [], 0), [1, 0]),
    (problem(None, [7], 0), [1, 4]),
    (problem(None, [8], 0), [1, 5]),
])
def test_query_qnumber(prob, sizes):
    result = QuadraticBinary(prob).query_qnumber()
    assert result == sizes
    assert type(result[1]) is int


def with_linear(linear):
    """A model whose linear attribute was replaced after construction (the
    constructor refuses NaN and infinities; the sizing reads what it finds)."""
    q = QuadraticBinary(problem(None, [0] * len(linear), 0))
    q.linear = linear
    return q


def test_query_qnumber_counts_a_nan_attribute_in_neither_bound():
    assert with_linear([math.nan, 2]).query_qnumber() == [2, 3]


@pytest.mark.parametrize("seed", range(5))
def test_value_register_holds_every_value(seed):
    """Every value from the lower to the upper bound fits in two's complement."""
    rng = np.random.default_rng(seed)
    A, b, c = rng.integers(-5, 6, (3, 3)).tolist(), rng.integers(-5, 6, 3).tolist(), int(rng.integers(-5, 6))
    q = QuadraticBinary(problem(A, b, c))
    m = q.query_qnumber()[1]
    for i in range(8):
        value = q.function_value([(i >> 2) & 1, (i >> 1) & 1, i & 1])
        assert -(2 ** (m - 1)) <= value <= 2 ** (m - 1) - 1


def test_query_qnumber_errors():
    with pytest.raises(OverflowError):
        with_linear([math.inf]).query_qnumber()
    with pytest.raises(TypeError):
        QuadraticBinary(problem(None, ["a"], 0)).query_qnumber()


# --- helpers ---------------------------------------------------------------------

@pytest.mark.parametrize("t, n, result", [(6, 3, [1, 1, 0]), (1, 3, [0, 0, 1]), (0, 0, []), (5, 4, [0, 1, 0, 1])])
def test_bit_to_list(t, n, result):
    assert mod._bit_to_list(t, n) == result


def test_bit_to_list_errors():
    with pytest.raises(IndexError):
        mod._bit_to_list(8, 3)
    with pytest.raises(TypeError):
        mod._bit_to_list(1, 2.0)
    with pytest.raises(ValueError):
        mod._bit_to_list(1, 2 ** 40)


def test_get_index():
    assert mod._get_index((2, 1, 0, 1), 1) == [1, 3]
    assert mod._get_index([], 1) == []
    assert mod._get_index(np.array([1.0, 2.0, 1.0]), 1) == [0, 2]


def test_pre_init_select():
    A = [[0, -1.2, 0], [0, 0, 0.9], [0, 0, 0]]
    assert mod._pre_init_select(A, [1.3, -1, -0.5], 0) == pytest.approx(-0.1)
    lower = [[0, 0, 0], [-1.2, 0, 0.9], [0, 0, 0]]
    assert mod._pre_init_select(lower, [1.3, -1, -0.5], 0) == pytest.approx(1 / 30)
    with pytest.raises(ZeroDivisionError, match="float division"):
        mod._pre_init_select([], [], 0)
