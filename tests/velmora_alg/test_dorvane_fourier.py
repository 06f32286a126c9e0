"""qft_comparator and qft_qubit_comparator of velmora_alg.Dorvane: comparison by
subtraction in Fourier space."""
import itertools
import math
import operator

import numpy as np
import pytest

from dorvane_sim import basis_index, bits_of, gates, layout, prob_one, read, run
from velmora3.core import H, QCircuit, U1, X
from velmora_alg.Dorvane import qft_comparator, qft_qubit_comparator
from velmora_alg.plugin import QFT

OPS = {"geq": operator.ge, "g": operator.gt, "seq": operator.le, "s": operator.lt}
PI = math.pi


# --- qft_comparator: the comparison, on every basis state ------------------------

def values_for(n):
    """Every value in range, a few on each side, and far outside."""
    return list(range(-2, 2 ** n + 2)) + [-2 ** 100, 2 ** 100, -math.inf, math.inf, 2.0 ** n, -0.5]


@pytest.mark.parametrize("code", OPS)
@pytest.mark.parametrize("n", [1, 2, 3, 4])
def test_every_value_every_register_state(n, code):
    q_state = list(reversed(range(1, n + 1)))
    for value in values_for(n):
        c = qft_comparator(value, q_state, 0, code)
        for x in range(2 ** n):
            out = basis_index(run(c, n + 1, bits_of(x, q_state)))
            assert read(out, q_state) == x
            assert read(out, [0]) == OPS[code](x, value), (value, x)


def test_worked_example():
    state = run(QCircuit() << H(0) << H(1) << qft_comparator(2, [0, 1], [2], function="g"), 3)
    assert prob_one(state, 2) == pytest.approx(0.25)


@pytest.mark.parametrize("code, v, flip", [("g", 3, True), ("seq", 3, False), ("geq", 2, True), ("s", 2, False)])
def test_gate_list(code, v, flip):
    # factor_all = pi/4 on [0, 1, 2], factor_remain = pi/2 on [0, 1]
    expected = gates(QFT([0, 1, 2]),
                     *[U1(q, -PI / 4 * 2 ** i * v) for i, q in enumerate([0, 1, 2])],
                     QFT([0, 1, 2]).dagger(), QFT([0, 1]),
                     *[U1(q, PI / 2 * 2 ** i * v) for i, q in enumerate([0, 1])],
                     QFT([0, 1]).dagger(), *([X(2)] if flip else []))
    assert layout(qft_comparator(2, [0, 1], [2], code)) == expected


def test_worked_example_angles():
    phases = [(g.qubits, g.params) for g in qft_comparator(2, [0, 1], [2], "g").gates() if g.name == "U1"]
    assert phases == [([0], [-3 * PI / 4]), ([1], [-3 * PI / 2]), ([2], [-3 * PI]),
                      ([0], [3 * PI / 2]), ([1], [3 * PI])]


@pytest.mark.parametrize("value, code, q_cmp, expected", [
    (-1, "geq", [2], [X(2)]),
    (-1, "seq", [2], []),
    (-2 ** 80, "g", 2, [X(2)]),
    (4, "s", 2, [X(2)]),
    (4, "g", [2], []),
    (4.5, "seq", [2], [X(2)]),
    (math.inf, "geq", [2], []),
    (-1, "g", [2, 3], [X(2), X(3)]),
    (7, "s", [], []),
])
def test_values_outside_the_register_are_decided_without_the_chain(value, code, q_cmp, expected):
    assert layout(qft_comparator(value, [0, 1], q_cmp, code)) == gates(*expected)


def test_two_result_qubits_both_hold_the_comparison():
    c = qft_comparator(1, [0, 1], [2, 3], "g")
    for x in range(4):
        out = basis_index(run(c, 4, bits_of(x, [0, 1])))
        assert (read(out, [0, 1]), read(out, [2]), read(out, [3])) == (x, x > 1, x > 1)


def test_no_result_qubit_leaves_every_state_alone():
    c = qft_comparator(2, [0, 1], [], "geq")
    for x in range(4):
        assert basis_index(run(c, 2, bits_of(x, [0, 1]))) == x


def test_non_integer_value_gives_no_basis_state():
    state = run(qft_comparator(1.5, [0, 1], [2]), 3, bits_of(2, [0, 1]))
    assert np.max(np.abs(state) ** 2) < 1 - 1e-6


def test_keywords_and_default():
    assert layout(qft_comparator(q_cmp=2, q_state=[0, 1], value=1)) == \
        layout(qft_comparator(1, [0, 1], [2], "geq"))


@pytest.mark.parametrize("args, error, message", [
    (("a", [0, 1], [2], "g"), TypeError, 'can only concatenate str (not "int") to str'),
    (("a", [0, 1], [2], "geq"), TypeError, None),
    ((1, (0, 1), [2]), TypeError, 'can only concatenate tuple (not "list") to tuple'),
    ((1, (0, 1), (2,)), TypeError, "Argument 'qubit_list' has incorrect type (expected list, got tuple)"),
    ((1, [0, 1.5], [2]), TypeError, "量子比特列表第1个元素必须为整数，而非<class 'float'>"),
    ((1, [0, -1], [2]), ValueError, "量子比特索引不能为负数，第1个元素为-1"),
    ((0, [], [2]), ValueError, "量子比特列表不能为空"),
    ((3, [], [2]), ValueError, "量子比特列表不能为空"),
    ((math.nan, [0, 1], [2]), ValueError, "value must not be NaN"),
    ((1, [0, 1], [2], "eq"), NameError, "method is not recognized"),
    ((9, [0, 1], [2], "neq"), NameError, "method is not recognized"),
    ((1, [0, 1], [2], None), NameError, "method is not recognized"),
])
def test_qft_comparator_errors(args, error, message):
    with pytest.raises(error) as info:
        qft_comparator(*args)
    if message is not None:
        assert str(info.value) == message


# --- qft_qubit_comparator ------------------------------------------------------

@pytest.mark.parametrize("code", OPS)
@pytest.mark.parametrize("n1, n2", list(itertools.product([1, 2, 3, 4], repeat=2)))
def test_every_pair_of_register_values(n1, n2, code):
    width = n1 + n2 + 1
    qubits = list(reversed(range(width)))
    q1, q2, q_cmp = qubits[:n1], qubits[n1:n1 + n2], qubits[-1]
    c = qft_qubit_comparator(q1, q2, q_cmp, code)
    for x1 in range(2 ** n1):
        for x2 in range(2 ** n2):
            out = basis_index(run(c, width, {**bits_of(x1, q1), **bits_of(x2, q2)}))
            assert (read(out, q1), read(out, q2)) == (x1, x2)
            assert read(out, [q_cmp]) == OPS[code](x1, x2), (x1, x2)


@pytest.mark.parametrize("code, prob", [("g", 0.25), ("geq", 0.5), ("seq", 0.75), ("s", 0.5)])
def test_register_worked_example(code, prob):
    prep = QCircuit() << H(0) << H(1) << X(3)
    state = run(prep << qft_qubit_comparator([0, 1], [2, 3], [4], function=code), 5)
    assert prob_one(state, 4) == pytest.approx(prob)


@pytest.mark.parametrize("code, extra, flip", [("g", False, False), ("geq", True, False),
                                               ("seq", False, True), ("s", True, True)])
def test_register_gate_list(code, extra, flip):
    qlist, q2, q1 = [2, 3, 4], [2, 3], [0, 1]
    subtract = [U1(q, -PI / 4 * 2 ** i * 2 ** j).control(q1[j]) for j in range(2) for i, q in enumerate(qlist)]
    add_back = [U1(q, PI / 2 * 2 ** i * 2 ** j).control(q1[j]) for j in range(2) for i, q in enumerate(q2)]
    if extra:
        subtract += [U1(q, -PI / 4 * 2 ** i) for i, q in enumerate(qlist)]
        add_back += [U1(q, PI / 2 * 2 ** i) for i, q in enumerate(q2)]
    expected = gates(QFT(qlist), *subtract, QFT(qlist).dagger(), QFT(q2), *add_back, QFT(q2).dagger(),
                     *([X(4)] if flip else []))
    assert layout(qft_qubit_comparator(q1, q2, 4, code)) == expected


def test_longer_first_register_is_subtracted_from():
    # x1 > x2 is x2 < x1: the chain runs on q_state_1 with the mirrored code.
    assert layout(qft_qubit_comparator([0, 1, 2], [3], [4], "g")) == \
        layout(qft_qubit_comparator([3], [0, 1, 2], [4], "s"))


def test_two_result_qubits_hold_the_borrow_and_only_the_first_is_flipped():
    c = qft_qubit_comparator([0, 1], [2, 3], [4, 5], "s")
    for x1, x2 in itertools.product(range(4), repeat=2):
        out = basis_index(run(c, 6, {**bits_of(x1, [0, 1]), **bits_of(x2, [2, 3])}))
        assert (read(out, [4]), read(out, [5])) == (x1 < x2, x1 >= x2)


@pytest.mark.parametrize("args, error, message", [
    (([0], (1, 2), [3]), TypeError, 'can only concatenate tuple (not "list") to tuple'),
    (([0], [1, 2], []), IndexError, "list index out of range"),
    ((5, [1, 2], [3]), TypeError, "object of type 'int' has no len()"),
    (([0], [], [3]), ValueError, "量子比特列表不能为空"),
    (([], [], [3]), ValueError, "量子比特列表不能为空"),
    (([0], [1, "a"], [3]), TypeError, "量子比特列表第1个元素必须为整数，而非<class 'str'>"),
    (([0], [1], [2], "eq"), NameError, "method is not recognized"),
    (([0, 1], [2], [3], "neq"), NameError, "method is not recognized"),
    (((0, 1), [2], [3], "g"), TypeError, 'can only concatenate tuple (not "list") to tuple'),
])
def test_qft_qubit_comparator_errors(args, error, message):
    with pytest.raises(error) as info:
        qft_qubit_comparator(*args)
    assert str(info.value) == message
