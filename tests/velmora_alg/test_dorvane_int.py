"""int_comparator of velmora_alg.Dorvane: a register against a classical integer."""
import math
import operator

import numpy as np
import pytest

from dorvane_sim import basis_index, bits_of, gates, layout, marginal, prob_one, read, run
from velmora3.core import CNOT, H, QCircuit, TOFFOLI, X
from velmora_alg.Dorvane import int_comparator
from velmora_alg.Dorvane.Dorvane import _qor, _zero_control

OPS = {"geq": operator.ge, "g": operator.gt, "seq": operator.le, "s": operator.lt,
       "eq": operator.eq, "neq": operator.ne}


def registers(n):
    """Interleaved qubits, the register's in descending order: a mix-up of
    element and index, or of register and ancilla, shows."""
    q_state = [2 * k + 1 for k in reversed(range(n))]
    q_anc = [2 * k for k in range(n)]
    return q_state, q_anc


# --- the comparison, on every basis state -------------------------------------

@pytest.mark.parametrize("code", OPS)
@pytest.mark.parametrize("n", [1, 2, 3, 4])
@pytest.mark.parametrize("reuse", [False, True])
def test_every_value_every_register_state(n, code, reuse):
    q_state, q_anc = registers(n)
    for value in range(-2, 2 ** n + 2):
        c = int_comparator(value, q_state, q_anc, code, reuse)
        for x in range(2 ** n):
            out = basis_index(run(c, 2 * n, bits_of(x, q_state)))
            assert read(out, q_state) == x
            assert read(out, [q_anc[-1]]) == OPS[code](x, value), (value, x)
            if reuse:
                assert read(out, q_anc[:-1]) == 0, (value, x)


@pytest.mark.parametrize("code", OPS)
def test_result_qubit_starting_in_one_ends_inverted(code):
    c = int_comparator(5, [0, 1, 2], [3, 4, 5], code)
    for x in range(8):
        out = basis_index(run(c, 6, {**bits_of(x, [0, 1, 2]), 5: 1}))
        assert read(out, [5]) == (not OPS[code](x, 5))


@pytest.mark.parametrize("code, reuse, prob, carry_zero", [
    ("g", True, 0.25, True),
    ("seq", False, 0.75, False),
])
def test_superposition_reads_the_probability_of_the_comparison(code, reuse, prob, carry_zero):
    state = run(QCircuit() << H(0) << H(1) << int_comparator(2, [0, 1], [2, 3], code, reuse), 4)
    assert prob_one(state, 3) == pytest.approx(prob)
    assert (prob_one(state, 2) == pytest.approx(0)) == carry_zero


# --- gate lists -----------------------------------------------------------------

@pytest.mark.parametrize("args, expected", [
    ((2, [0, 1], [2, 3], "g", True), gates(CNOT(0, 2), TOFFOLI(1, 2, 3), CNOT(0, 2))),
    ((2, [0, 1], [2, 3], "seq"), gates(X(3), CNOT(0, 2), TOFFOLI(1, 2, 3))),
    ((2, [0, 1], [2, 3], "eq"), gates(X(0), X(2).control([0]), X(0), TOFFOLI(1, 2, 3))),
    ((0, [0, 1], [2, 3], "geq"), gates(X(2), _qor(1, 2, 3))),
    ((5, [0, 1, 2], [3, 4, 5], "eq", True),
     gates(CNOT(0, 3), _zero_control(1, CNOT(3, 4)), TOFFOLI(2, 4, 5), _zero_control(1, CNOT(3, 4)), CNOT(0, 3))),
    ((1, 0, 1, "geq"), gates(CNOT(0, 1))),
    ((1, 0, 1, "geq", True), gates(CNOT(0, 1))),
    ((4, [0, 1], [2, 3], "g"), []),
    ((4, [0, 1], [2, 3], "s"), gates(X(3))),
    ((7.5, [0, 1], [2, 3], "geq"), []),
    ((-1, [0, 1], [2, 3], "geq"), gates(X(3))),
    ((-1, [0, 1], [2, 3], "s"), gates(X(3), X(3))),
    ((-1, [0, 1], [2, 3], "eq"), []),
    ((-1, [0, 1], [2, 3], "neq"), gates(X(3))),
    ((-0.5, [0, 1], [2, 3], "g"), gates(X(3))),
    ((True, [0, 1], [2, 3], "geq"), gates(CNOT(0, 2), _qor(1, 2, 3))),
    ((np.int64(1), [0, 1], [2, 3], "geq"), gates(CNOT(0, 2), _qor(1, 2, 3))),
    # strict chain, bit 0 set: position 0 adds nothing
    ((1, [0, 1], [2, 3], "g"), gates(_qor(1, 2, 3))),
])
def test_gate_lists(args, expected):
    assert layout(int_comparator(*args)) == expected


def test_reuse_is_read_for_its_truth():
    with_reuse = layout(int_comparator(2, [0, 1], [2, 3], "g", "yes"))
    without = layout(int_comparator(2, [0, 1], [2, 3], "g", 0))
    assert with_reuse == without + gates(CNOT(0, 2))


def test_keywords_and_defaults():
    assert layout(int_comparator(q_anc_cmp=[2, 3], value=1, q_state=[0, 1])) == \
        layout(int_comparator(1, [0, 1], [2, 3], "geq", False))


@pytest.mark.parametrize("q_state, q_anc", [
    ((0, 1), (2, 3)),
    (range(2), [2, 3]),
])
def test_sized_registers_are_not_wrapped(q_state, q_anc):
    assert layout(int_comparator(2, q_state, q_anc, "g")) == gates(CNOT(0, 2), TOFFOLI(1, 2, 3))


def test_values_beyond_any_machine_integer_compare_exactly():
    n = 70
    q_state, q_anc = list(range(n)), list(range(n, 2 * n))
    assert layout(int_comparator(2 ** n, q_state, q_anc, "s")) == gates(X(2 * n - 1))
    assert layout(int_comparator(float(2 ** n), q_state, q_anc, "geq")) == []
    c = int_comparator(2 ** n - 1, q_state, q_anc, "eq")
    assert [g.name for g in c.gates()] == ["CNOT"] + ["TOFFOLI"] * (n - 1)


# --- errors ---------------------------------------------------------------------

@pytest.mark.parametrize("args, error, message", [
    ((1, [0], [1], "gt"), NameError, "method is not recognized"),
    (("x", [0], [1], None), NameError, "method is not recognized"),
    ((1, [0], [], "gt"), IndexError, "list index out of range"),
    (("a", [0], [1]), TypeError, None),
    ((None, [0], [1]), TypeError, None),
    ((2.0, [0, 1], [2, 3]), ValueError, "Unknown format code 'b' for object of type 'float'"),
    ((2.5, [0, 1], [2, 3], "eq"), ValueError, "Unknown format code 'b' for object of type 'float'"),
    ((math.nan, [0, 1], [2, 3]), ValueError, "value must not be NaN"),
    ((np.float64("nan"), [0, 1], [2, 3], "neq"), ValueError, "value must not be NaN"),
    ((0, [], [5]), ValueError, "q_state must not be empty"),
    ((5, [0, 1, 2], [3]), IndexError, "list index out of range"),
    ((0, [0, 1.5], [2, 3]), TypeError, "量子比特索引必须为整数，而非 <class 'float'>"),
    ((0, [0, np.int64(1)], [2, 3]), TypeError, "量子比特索引必须为整数，而非 <class 'numpy.int64'>"),
    ((1, [0], [1.0], "s"), TypeError, "qubit index must be an integer, not float"),
])
def test_errors(args, error, message):
    with pytest.raises(error) as info:
        int_comparator(*args)
    if message is not None:
        assert str(info.value) == message


def test_out_of_range_values_need_no_qubit_checks():
    # Decided without a chain: q_state is not even read below the range.
    assert layout(int_comparator(-3, object(), [7], "geq")) == gates(X(7))


@pytest.mark.parametrize("call, message", [
    (lambda: int_comparator(1, [0]), "int_comparator() missing 1 required positional argument: 'q_anc_cmp'"),
    (lambda: int_comparator(1, [0], [1], "g", False, 3),
     "int_comparator() takes from 3 to 5 positional arguments but 6 were given"),
    (lambda: int_comparator(1, [0], [1], method="g"), "int_comparator() got an unexpected keyword argument 'method'"),
])
def test_argument_binding_errors(call, message):
    with pytest.raises(TypeError) as info:
        call()
    assert str(info.value) == message


def test_carries_without_reuse_stay_entangled():
    state = run(QCircuit() << H(0) << H(1) << int_comparator(1, [0, 1], [2, 3], "geq"), 4)
    joint = marginal(state, [0, 2])          # carry a[0] = [x_0 >= 1] = x_0
    assert joint == pytest.approx({0: 0.5, 3: 0.5})
