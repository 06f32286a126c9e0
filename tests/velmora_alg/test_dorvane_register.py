"""qubit_comparator of velmora_alg.Dorvane: a register against a second register."""
import itertools
import operator

import pytest

from dorvane_sim import basis_index, bits_of, gates, layout, prob_one, read, run
from velmora3.core import CNOT, H, QCircuit, TOFFOLI, X
from velmora_alg.Dorvane import qubit_comparator
from velmora_alg.Dorvane.Dorvane import _qor, _zero_control
from velmora_alg.plugin import apply_QGate

OPS = {"geq": operator.ge, "g": operator.gt, "seq": operator.le, "s": operator.lt,
       "eq": operator.eq, "neq": operator.ne}


# --- the comparison, on every pair of basis states ------------------------------

@pytest.mark.parametrize("code", OPS)
@pytest.mark.parametrize("n1, n2", list(itertools.product([1, 2, 3, 4], repeat=2)))
def test_every_pair_of_register_values(n1, n2, code):
    n = min(n1, n2)
    width = n1 + n2 + n
    qubits = list(reversed(range(width)))       # descending indices in every register
    q1, q2, anc = qubits[:n1], qubits[n1:n1 + n2], qubits[n1 + n2:]
    c = qubit_comparator(q1, q2, anc, code)
    for x1 in range(2 ** n1):
        for x2 in range(2 ** n2):
            out = basis_index(run(c, width, {**bits_of(x1, q1), **bits_of(x2, q2)}))
            assert (read(out, q1), read(out, q2)) == (x1, x2)
            assert read(out, [anc[-1]]) == OPS[code](x1, x2), (x1, x2)


@pytest.mark.parametrize("code, prob", [("g", 0.25), ("geq", 0.5), ("seq", 0.75), ("s", 0.5),
                                        ("eq", 0.25), ("neq", 0.75)])
def test_superposition_reads_the_probability_of_the_comparison(code, prob):
    prep = QCircuit() << H(0) << H(1) << X(3)
    state = run(prep << qubit_comparator([0, 1], [2, 3], [4, 5], function=code), 6)
    assert prob_one(state, 5) == pytest.approx(prob)


# --- gate lists -----------------------------------------------------------------

def test_worked_example_gates():
    controlled_or = [g.control([3]) for g in _qor(1, 4, 5).gates()]
    expected = gates(X(2), CNOT(0, 4).control([2]), X(2), X(3), *controlled_or, X(3),
                     TOFFOLI(1, 4, 5).control([3]), X(3), X(3))
    assert layout(qubit_comparator([0, 1], [2, 3], [4, 5], function="g")) == expected


@pytest.mark.parametrize("args, expected", [
    # one qubit each: the first position alone; the strict order for "g"
    ((0, 1, 2, "g"), gates(_zero_control(1, CNOT(0, 2)))),
    ((0, 1, 2, "geq"), gates(X(2), _zero_control(0, CNOT(1, 2)))),
    (([0], [1], [2], "eq"), gates(CNOT(0, 2).control(1), _zero_control([0, 1], X(2)))),
    (([0], [1], [2], "neq"), gates(X(2), CNOT(0, 2).control(1), _zero_control([0, 1], X(2)))),
])
def test_small_gate_lists(args, expected):
    assert layout(qubit_comparator(*args)) == expected


@pytest.mark.parametrize("code, pre_flip", [("g", []), ("seq", [X(3)])])
def test_surplus_qubits_of_a_longer_first_register(code, pre_flip):
    # S = [2], C = [0, 1]: X(3) for the exchange, then the first position
    # controlled by the surplus qubit 1 being 0.
    position = QCircuit() << X(3) << _zero_control(2, CNOT(0, 3))
    expected = gates(*pre_flip, X(3), apply_QGate([1], X), position.control([1]), apply_QGate([1], X))
    assert layout(qubit_comparator([0, 1], [2], [3], code)) == expected


def test_surplus_qubits_of_a_longer_second_register():
    position = QCircuit() << X(4) << _zero_control(0, CNOT(1, 4))
    expected = gates(apply_QGate([2, 3], X), position.control([2, 3]), apply_QGate([2, 3], X))
    assert layout(qubit_comparator([0], [1, 2, 3], [4], "geq")) == expected


def test_equality_with_exchanged_roles_adds_no_flip():
    c = qubit_comparator([0, 1, 2], [3, 4], [5, 6], "eq")
    assert [g.qubits for g in c.gates() if g.name == "X" and not g.controls].count([6]) == 0
    for x1 in range(8):
        for x2 in range(4):
            out = basis_index(run(c, 7, {**bits_of(x1, [0, 1, 2]), **bits_of(x2, [3, 4])}))
            assert read(out, [6]) == (x1 == x2)


def test_keywords_and_default():
    assert layout(qubit_comparator(q_anc_cmp=[4, 5], q_state_2=[2, 3], q_state_1=[0, 1])) == \
        layout(qubit_comparator([0, 1], [2, 3], [4, 5], "geq"))


def test_tuples_serve_where_no_slice_is_taken():
    assert layout(qubit_comparator((0, 1), [2, 3], (4, 5), "g")) == \
        layout(qubit_comparator([0, 1], [2, 3], [4, 5], "g"))


# --- errors ---------------------------------------------------------------------

@pytest.mark.parametrize("args, error, message", [
    (([0], [1], [], "bad"), IndexError, "list index out of range"),
    (([0], [1], [2], "ge"), NameError, "Distribution is not recognized"),
    (([0], [1], [2], None), NameError, "Distribution is not recognized"),
    (({0, 1}, [2, 3], [4, 5]), TypeError, "'set' object is not subscriptable"),
    (([0, 1, 2], [3, 4, 5], [6]), IndexError, "list index out of range"),
    (([0, 1.5], [2, 3], [4, 5], "g"), TypeError, "量子比特索引必须为整数，而非 <class 'float'>"),
    (([0], (1, 2), [3]), TypeError, "Argument 'qubit_list' has incorrect type (expected list, got tuple)"),
    (([0, 1], (2, 3), [4, 5]), TypeError, "Argument 'qubit_list' has incorrect type (expected list, got tuple)"),
    (([], [0, 1], [2]), ValueError, "q_state_1 must not be empty"),
    (([0, 1], [], [2], "eq"), ValueError, "q_state_2 must not be empty"),
    (([], [], [2]), ValueError, "q_state_1 must not be empty"),
])
def test_errors(args, error, message):
    with pytest.raises(error) as info:
        qubit_comparator(*args)
    assert str(info.value) == message


def test_no_reuse_parameter():
    with pytest.raises(TypeError) as info:
        qubit_comparator([0], [1], [2], "g", True)
    assert str(info.value) == "qubit_comparator() takes from 3 to 4 positional arguments but 5 were given"
