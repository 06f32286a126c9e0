import copy
from fractions import Fraction
from functools import reduce

import numpy as np
import pytest

from velmora3.core import CNOT, RX, RY, RZ, H, QCircuit
from velmora3.hamiltonian import PauliOperator
from velmora3.quantum_info import StateVector

I2 = np.eye(2)
PAULI = {
    "X": np.array([[0, 1], [1, 0]], dtype=complex),
    "Y": np.array([[0, -1j], [1j, 0]]),
    "Z": np.diag([1.0, -1.0]).astype(complex),
}


def dense(d, n):
    """Reference matrix of {pauli string: coefficient}, qubit n-1 leftmost in the Kronecker product."""
    total = np.zeros((2**n, 2**n), dtype=complex)
    for text, c in d.items():
        factors = [I2] * n
        for f in text.split():
            factors[int(f[1:])] = PAULI[f[0]]
        total += c * reduce(np.kron, reversed(factors), np.eye(1))
    return total


def random_terms(rng, n, k):
    out = {}
    for _ in range(k):
        letters = rng.choice(list("IXYZ"), size=n)
        text = " ".join(f"{p}{q}" for q, p in enumerate(letters) if p != "I")
        out[text] = complex(rng.normal(), rng.normal())
    return out


@pytest.fixture
def pair():
    rng = np.random.default_rng(7)
    a, b = random_terms(rng, 3, 6), random_terms(rng, 3, 5)
    return PauliOperator(a), PauliOperator(b), dense(a, 3), dense(b, 3)


# --- matrices ---------------------------------------------------------------


@pytest.mark.parametrize(
    "text, n, expected",
    [
        ("X0", 2, np.kron(I2, PAULI["X"])),
        ("X1", 2, np.kron(PAULI["X"], I2)),
        ("Z0 Y2", 3, np.kron(np.kron(PAULI["Y"], I2), PAULI["Z"])),
        ("Y2 Z0", 3, np.kron(np.kron(PAULI["Y"], I2), PAULI["Z"])),
        ("", 1, I2),
    ],
)
def test_to_matrix_qubit_zero_is_least_significant(text, n, expected):
    m = PauliOperator({text: 1}).to_matrix(n)
    assert m.dtype == np.complex128 and m.shape == (2**n, 2**n)
    np.testing.assert_array_equal(m, expected)


def test_to_matrix_default_width_and_empty_operators():
    np.testing.assert_array_equal(PauliOperator({"X0": 1, "Z2": 0}).to_matrix(), dense({"X0": 1}, 3))
    np.testing.assert_array_equal(PauliOperator({"": 2.5}).to_matrix(), [[2.5]])
    np.testing.assert_array_equal(PauliOperator().to_matrix(1), np.zeros((2, 2)))


# --- algebra ----------------------------------------------------------------

NUMBERS = [3, -0.5, 2 - 1j, np.float64(1.5), np.int64(-2), np.complex128(1j), np.float32(0.25), Fraction(1, 4), True]

BINARY = {
    "sum": (lambda a, b: a + b, lambda a, b: a + b),
    "difference": (lambda a, b: a - b, lambda a, b: a - b),
    "product": (lambda a, b: a * b, lambda a, b: a @ b),
    "reverse product": (lambda a, b: b * a, lambda a, b: b @ a),
    "square": (lambda a, b: a * a, lambda a, b: a @ a),
    "negation": (lambda a, b: -a + b, lambda a, b: -a + b),
}


@pytest.mark.parametrize("name", BINARY)
def test_operator_algebra_matches_matrices(pair, name):
    a, b, ma, mb = pair
    op, ref = BINARY[name]
    np.testing.assert_allclose(op(a, b).to_matrix(3), ref(ma, mb), atol=1e-12)


@pytest.mark.parametrize("x", NUMBERS, ids=repr)
def test_number_on_either_side(pair, x):
    a, _, ma, _ = pair
    c = complex(x)
    cases = [(x * a, c * ma), (a * x, c * ma), (x + a, c * np.eye(8) + ma), (a - x, ma - c * np.eye(8)),
             (x - a, c * np.eye(8) - ma)]
    for got, ref in cases:
        assert isinstance(got, PauliOperator)
        np.testing.assert_allclose(got.to_matrix(3), ref, atol=1e-12)


# a * b on one qubit: (resulting letter, phase)
PRODUCTS = {
    ("X", "X"): ("", 1), ("Y", "Y"): ("", 1), ("Z", "Z"): ("", 1),
    ("X", "Y"): ("Z", 1j), ("Y", "Z"): ("X", 1j), ("Z", "X"): ("Y", 1j),
    ("Y", "X"): ("Z", -1j), ("Z", "Y"): ("X", -1j), ("X", "Z"): ("Y", -1j),
}


@pytest.mark.parametrize("a, b", PRODUCTS)
def test_single_qubit_products_have_exact_phases(a, b):
    letter, phase = PRODUCTS[a, b]
    for q in (0, 100):   # beyond any 64-bit mask
        got = PauliOperator({f"{a}{q}": 1}) * PauliOperator({f"{b}{q}": 1})
        want = {f"{letter}{q}" if letter else "": phase}
        assert got.terms() == list(want.items())
    np.testing.assert_array_equal(
        (PauliOperator({f"{a}0": 1}) * PauliOperator({f"{b}0": 1})).to_matrix(1), PAULI[a] @ PAULI[b])


def test_different_qubits_commute_and_concatenate():
    x0, y1, z7 = PauliOperator({"X0": 1}), PauliOperator({"Y1": 2}), PauliOperator({"Z7 X3": 1})
    assert x0 * y1 == y1 * x0 == PauliOperator({"X0 Y1": 2})
    assert (x0 * z7 * y1).terms() == [("X0 Y1 X3 Z7", 2)]
    assert PauliOperator({"X5 Z100": 1}) * PauliOperator({"Y100 X5": 3}) == PauliOperator({"X100": -3j})


def test_in_place_operators_change_the_operator_itself():
    h = PauliOperator({"Z0": 1})
    alias = h
    h += PauliOperator({"X1": 2})
    h -= 1
    h *= 2
    assert h is alias
    assert h.terms() == [("", -2), ("Z0", 2), ("X1", 4)]
    h *= PauliOperator({"Z0": 1})
    assert h == PauliOperator({"Z0": -2, "": 2, "Z0 X1": 4})
    h += h
    assert h == PauliOperator({"Z0": -4, "": 4, "Z0 X1": 8})
    snapshot = copy.copy(h)
    h -= h
    assert snapshot != h and h == PauliOperator() and h.n_qubits == 2


def test_numpy_arrays_are_not_scalars():
    op = PauliOperator({"Z0": 1})
    for bad in (np.array([1.0, 2.0]), [1, 2], "2", None):
        with pytest.raises(TypeError):
            bad * op
        with pytest.raises(TypeError):
            op + bad


# --- zero terms, n_qubits, simplify -----------------------------------------


def p1(q):
    return 0.5 * PauliOperator({"": 1}) - 0.5 * PauliOperator({f"Z{q}": 1})


def test_zero_coefficient_terms_are_kept_and_counted():
    h = 0 * PauliOperator({"": 1})
    assert h.terms() == [("", 0)] and h.n_qubits == 0
    h += (0 * p1(2)) * p1(4)
    assert h.n_qubits == 5
    assert [t for t, _ in h.terms()] == ["", "Z2", "Z4", "Z2 Z4"]
    assert all(c == 0 for _, c in h.terms())
    assert h.simplify().terms() == [] and h.simplify().n_qubits == 0
    assert h.n_qubits == 5   # simplify left it alone


@pytest.mark.parametrize(
    "op, terms, n_qubits",
    [
        (PauliOperator(), [], 0),
        (PauliOperator({"": 3}), [("", 3)], 0),
        (PauliOperator({"Z3": 0, "": 1}), [("", 1), ("Z3", 0)], 4),
        (PauliOperator({"Z0": 1}) + PauliOperator({"Z0": -1}), [("Z0", 0)], 1),
        (PauliOperator({"X1": 1}) * PauliOperator({"X1": 1}), [("", 1)], 0),
        (PauliOperator({"X0 Z1": 1, "Z1 X0": 2}), [("X0 Z1", 3)], 2),
    ],
)
def test_terms_merge_and_n_qubits(op, terms, n_qubits):
    assert op.terms() == terms
    assert op.n_qubits == n_qubits
    assert op.simplify().terms() == [(t, c) for t, c in terms if c != 0]


# --- equality, terms order, text --------------------------------------------


@pytest.mark.parametrize(
    "a, b, equal",
    [
        ({"Z0 Z1": 1}, {"Z1 Z0": 1, "X5": 0}, True),
        ({}, {"": 0, "Y9": 0}, True),
        ({"X0": 1}, {"X0": 1 + 1e-15}, False),
        ({"X0": 1}, {"X1": 1}, False),
        ({"X0": 1, "": 2}, {"X0": 1}, False),
        ({"": 1}, {"": 1.0 + 0j}, True),
    ],
)
def test_equality_is_mathematical(a, b, equal):
    assert (PauliOperator(a) == PauliOperator(b)) is equal
    assert (PauliOperator(a) != PauliOperator(b)) is not equal


def test_equality_with_other_types_and_hashing():
    op = PauliOperator({"": 1})
    assert op != 1 and op != {"": 1}
    with pytest.raises(TypeError):
        hash(op)


def test_terms_canonical_order_and_format():
    op = PauliOperator({"Z0 X1": 1, "": 2, "Y0": 3, "  X1 ": 4, "X0 Z2": 5, "Z1   X0": 6, "X0": 0})
    assert op.terms() == [("", 2), ("X0", 0), ("Y0", 3), ("X1", 4), ("X0 Z1", 6), ("X0 Z2", 5), ("Z0 X1", 1)]
    assert all(type(c) is complex for _, c in op.terms())


def test_terms_round_trip(pair):
    a, b, _, _ = pair
    for op in (a, a * b, 0 * b):
        assert PauliOperator(dict(op.terms())) == op
        assert PauliOperator(dict(op.terms())).terms() == op.terms()


def test_str_and_repr():
    op = PauliOperator({"Z1 Z0": 0.5, "": 1, "Y2": 2j})
    assert str(op) == "{'': 1.0, 'Y2': 2j, 'Z0 Z1': 0.5}"
    assert repr(op) == "PauliOperator({'': 1.0, 'Y2': 2j, 'Z0 Z1': 0.5})"
    assert repr(PauliOperator()) == "PauliOperator({})"
    assert eval(repr(op), {"PauliOperator": PauliOperator}) == op


# --- expectation ------------------------------------------------------------


def evolved_state(n):
    c = QCircuit()
    for q in range(n):
        c << H(q) << RY(q, 0.3 + q) << RZ(q, 0.7 * q)
    for q in range(n - 1):
        c << CNOT(q, q + 1) << RX(q + 1, 0.4)
    return StateVector(n).evolve(c)


@pytest.mark.parametrize("hermitian", [True, False])
@pytest.mark.parametrize("n_op, n_state", [(3, 3), (2, 4)])
def test_expectation_matches_numpy(hermitian, n_op, n_state):
    rng = np.random.default_rng(n_op + 10 * n_state)
    d = random_terms(rng, n_op, 8)
    d["Y0 Y1"], d["X0 Y1"] = 0.75, -1.25   # Y phases on the amplitudes
    if hermitian:
        d = {k: v.real for k, v in d.items()}
    state = evolved_state(n_state)
    psi = state.ndarray()
    value = PauliOperator(d).expectation(state)
    assert type(value) is (float if hermitian else complex)
    assert value == pytest.approx(np.vdot(psi, dense(d, n_state) @ psi), abs=1e-12)


def apply_term(text, psi, n):
    """P|psi> for one Pauli string, factor by factor on the tensor axes (axis 0 = qubit n-1)."""
    t = psi.reshape([2] * n)
    for f in text.split():
        axis = n - 1 - int(f[1:])
        t = np.moveaxis(np.tensordot(PAULI[f[0]], t, axes=([1], [axis])), 0, axis)
    return t.reshape(-1)


def test_expectation_on_a_large_state():
    # Large enough for the threaded kernel and the GIL-free path.
    n = 15
    d = {"Z0 Z14": 0.5, "X3 Y7": -1.5, "Y14": 2.0, "X0 X1 X2": 0.25, "": 1.0}
    state = evolved_state(n)
    psi = state.ndarray()
    want = sum(c * np.vdot(psi, apply_term(t, psi, n)) for t, c in d.items())
    assert PauliOperator(d).expectation(state) == pytest.approx(want.real, abs=1e-10)


def test_expectation_needs_every_qubit_of_the_operator():
    state = evolved_state(2)
    with pytest.raises(ValueError, match="acts on 3 qubits but the state has only 2"):
        PauliOperator({"Z0": 1, "X2": 0}).expectation(state)
    assert PauliOperator().expectation(state) == 0.0
    assert PauliOperator({"": 2}).expectation(state) == pytest.approx(2.0)


# --- bad input --------------------------------------------------------------


@pytest.mark.parametrize(
    "text, message",
    [
        ("Q0", "unknown letter in 'Q0'"),
        ("x0", "unknown letter in 'x0'"),
        ("Z", "'Z' has no qubit index"),
        ("Z0 X", "'X' has no qubit index"),
        ("Z-1", "negative qubit index in 'Z-1'"),
        ("Z0Z1", "'Z0Z1' is not a letter X, Y or Z followed by a qubit index"),
        ("Z1.5", "'Z1.5' is not a letter"),
        ("Z0 X0", "qubit 0 appears twice"),
        ("Y3 Z1 X3", "qubit 3 appears twice"),
        ("Z99999999999", "too large"),
    ],
)
def test_bad_pauli_strings(text, message):
    with pytest.raises(ValueError, match=f"invalid Pauli string '{text}': .*{message}"):
        PauliOperator({text: 1})


@pytest.mark.parametrize(
    "arg, message",
    [
        ([("Z0", 1)], "takes a dict"),
        ("Z0", "takes a dict"),
        (None, "takes a dict"),
        ({0: 1}, "must be a str, not int"),
        ({"Z0": "1"}, "coefficient of Pauli string 'Z0' must be a number, not str"),
        ({"Z0": None}, "must be a number, not NoneType"),
        ({"Z0": np.array([1.0, 2.0])}, "must be a number, not ndarray"),
    ],
)
def test_bad_constructor_arguments(arg, message):
    with pytest.raises(TypeError, match=message):
        PauliOperator(arg)


@pytest.mark.parametrize(
    "n, error, message",
    [
        (1, ValueError, "acts on 3 qubits"),
        (15, ValueError, "at most 14 qubits"),
        (-1, ValueError, "non-negative"),
        (2.0, TypeError, "must be an integer"),
    ],
)
def test_to_matrix_refuses_bad_widths(n, error, message):
    with pytest.raises(error, match=message):
        PauliOperator({"Z2": 1}).to_matrix(n)


def test_operators_on_high_qubits_refuse_matrix_and_state():
    op = PauliOperator({"Z100": 1})
    assert op.n_qubits == 101
    with pytest.raises(ValueError):
        op.to_matrix()
    with pytest.raises(ValueError):
        op.expectation(StateVector(3))
    with pytest.raises(TypeError):
        op.expectation(np.zeros(2))
