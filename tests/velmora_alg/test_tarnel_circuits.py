"""The hand-built circuits of velmora_alg.Tarnel.Tarnel: exact gate lists, the
forward/reverse pairs undoing each other, and what they compute on basis states."""
import itertools
import math

import numpy as np
import pytest

from dorvane_sim import basis_index, gates, layout, marginal, read, run
from velmora3.core import CNOT, CR, Encode, H, QCircuit, SWAP, TOFFOLI, U1, U3, X, Y
from velmora3.quantum_info import StateVector
from velmora_alg.Tarnel.Tarnel import (
    _cnot_cir,
    _phase_estimation_cir,
    _phase_estimation_reverse_cir,
    _transition_cir,
    _transition_reverse_cir,
)

pi = math.pi
# Positions 0 .. 7 mapped to scattered qubits, so that a gate on a wrong
# position shows in the layout.
P = [5, 3, 9, 1, 7, 2, 8, 4]
EIGEN = [7.75, 30.42]
BELOW, MIDDLE, AT_MAX, ABOVE = 6.0, 19.08, 30.42, 40.0


def q(k):
    return P[k]


# --- phase estimation: gate lists ------------------------------------------------

def forward_two(case):
    head = [H(q(1)), H(q(2)), U3(q(3), -pi / 2, -pi / 2, pi / 2).control(q(2))]
    block = {"below": [U1(q(2), 5 * pi / 4), CNOT(q(1), q(3)), U1(q(1), pi)],
             "middle": [U1(q(2), 3 * pi / 4), CNOT(q(1), q(3))],
             "neither": []}[case]
    return head + block + [SWAP(q(1), q(2)), H(q(2)), CR(q(1), q(2), -pi / 2), H(q(1))]


def reverse_two(case):
    head = [H(q(1)), U1(q(2), pi / 2).control(q(1)), H(q(2)), SWAP(q(1), q(2))]
    block = {"below": [U1(q(1), -pi), CNOT(q(1), q(3)), U1(q(2), -5 * pi / 4)],
             "middle": [CNOT(q(1), q(3)), U1(q(2), -3 * pi / 4)],
             "neither": []}[case]
    return head + block + [U3(q(3), -pi / 2, pi / 2, -pi / 2).control(q(2)), H(q(1)), H(q(2))]


def table_f():
    return [X(q(3)), CR(q(3), q(4), pi / 4), CNOT(q(2), q(3)), CR(q(3), q(4), -pi / 4), CNOT(q(2), q(3)),
            CR(q(2), q(4), pi / 4), X(q(3)), Y(q(4)).control(q(3)), CNOT(q(3), q(4)), CNOT(q(2), q(3)),
            CNOT(q(3), q(4)), Y(q(4)).control(q(3)), CNOT(q(2), q(3)), Y(q(4)).control(q(2)),
            CNOT(q(2), q(4)), CR(q(3), q(4), pi / 4), CNOT(q(2), q(3)), CR(q(3), q(4), -pi / 4),
            CNOT(q(2), q(3)), CR(q(2), q(4), pi / 4), Y(q(3)).control(q(1)), CNOT(q(1), q(3)),
            CNOT(q(4), q(1)), CNOT(q(1), q(3)), Y(q(3)).control(q(1)), CNOT(q(4), q(1)),
            Y(q(3)).control(q(4)), CNOT(q(4), q(3))]


def table_r():
    # Written out row by row, as the reverse block reads.
    return [CNOT(q(4), q(3)), Y(q(3)).control(q(4)), CNOT(q(4), q(1)), Y(q(3)).control(q(1)),
            CNOT(q(1), q(3)), CNOT(q(4), q(1)), CNOT(q(1), q(3)), Y(q(3)).control(q(1)),
            CR(q(2), q(4), -pi / 4), CNOT(q(2), q(3)), CR(q(3), q(4), pi / 4), CNOT(q(2), q(3)),
            CR(q(3), q(4), -pi / 4), CNOT(q(2), q(4)), Y(q(4)).control(q(2)), CNOT(q(2), q(3)),
            Y(q(4)).control(q(3)), CNOT(q(3), q(4)), CNOT(q(2), q(3)), CNOT(q(3), q(4)),
            Y(q(4)).control(q(3)), X(q(3)), CR(q(2), q(4), -pi / 4), CNOT(q(2), q(3)),
            CR(q(3), q(4), pi / 4), CNOT(q(2), q(3)), CR(q(3), q(4), -pi / 4), X(q(3))]


@pytest.mark.parametrize("m, tao, case, count", [
    (EIGEN, BELOW, "below", 10),
    (EIGEN, EIGEN[0], "middle", 9),          # tao equal to min(m): the middle case
    (EIGEN, MIDDLE, "middle", 9),
    (EIGEN, AT_MAX, "neither", 7),
    (EIGEN, ABOVE, "neither", 7),
    ([2.0, 2.0], 2.0, "neither", 7),         # all eigenvalues equal to tao
    (EIGEN, math.nan, "neither", 7),
    (np.array(EIGEN), np.float64(MIDDLE), "middle", 9),
    ((30.42, 7.75, 12.0), BELOW, "below", 10),
])
def test_two_feature_gate_lists(m, tao, case, count):
    forward = _phase_estimation_cir(P, m, tao, 2)
    reverse = _phase_estimation_reverse_cir(P, m, tao, 2)
    assert layout(forward) == gates(*forward_two(case))
    assert layout(reverse) == gates(*reverse_two(case))
    assert len(forward) == len(reverse) == count


def test_four_feature_gate_lists():
    forward = _phase_estimation_cir(P, [], "never read", 4)
    reverse = _phase_estimation_reverse_cir(P, [], "never read", 4)
    closing = [SWAP(q(1), q(2)), H(q(2)), CR(q(1), q(2), -pi / 2), H(q(1))]
    assert layout(forward) == gates(H(q(1)), H(q(2)), *table_f(), *closing)
    opening = [H(q(1)), U1(q(2), pi / 2).control(q(1)), H(q(2)), SWAP(q(1), q(2))]
    assert layout(reverse) == gates(*opening, *table_r(), H(q(1)), H(q(2)))
    assert len(forward) == len(reverse) == 34


@pytest.mark.parametrize("n", [3, 1, 0, -2, 2.5, "2", None])
def test_other_feature_counts_use_no_block(n):
    forward = _phase_estimation_cir(P[:3], [], None, n)
    reverse = _phase_estimation_reverse_cir(P[:3], [], None, n)
    assert layout(forward) == gates(H(q(1)), H(q(2)), SWAP(q(1), q(2)), H(q(2)), CR(q(1), q(2), -pi / 2), H(q(1)))
    assert layout(reverse) == gates(H(q(1)), U1(q(2), pi / 2).control(q(1)), H(q(2)), SWAP(q(1), q(2)),
                                    H(q(1)), H(q(2)))


@pytest.mark.parametrize("n", [2.0, np.int64(2), True + True])
def test_feature_count_compared_by_value(n):
    assert layout(_phase_estimation_cir(P, EIGEN, BELOW, n)) == layout(_phase_estimation_cir(P, EIGEN, BELOW))
    assert layout(_phase_estimation_reverse_cir(P, EIGEN, BELOW, n)) == gates(*reverse_two("below"))
    assert layout(_transition_cir(P, n)) == layout(_transition_cir(P))
    assert layout(_transition_reverse_cir(P, n)) == layout(_transition_reverse_cir(P))
    assert layout(_phase_estimation_cir(P, EIGEN, BELOW, 4.0)) == layout(_phase_estimation_cir(P, [], 0, 4))


def test_keyword_arguments_and_fresh_circuits():
    a = _phase_estimation_cir(tao=MIDDLE, m=EIGEN, q_list=P)
    b = _phase_estimation_cir(P, EIGEN, MIDDLE)
    assert a is not b and layout(a) == layout(b)
    b << H(0)
    assert len(a) == 9


def test_minimum_and_maximum_are_taken_afresh_at_each_test():
    # A one-pass iterator is used up by the first min(): the second test fails.
    with pytest.raises(ValueError, match="empty"):
        _phase_estimation_cir(P, iter(EIGEN), MIDDLE)


@pytest.mark.parametrize("builder, short_list_error", [
    (_phase_estimation_cir, IndexError),            # q3 is read before the tests
    (_phase_estimation_reverse_cir, ValueError),    # the tests come before q3
])
def test_phase_estimation_errors(builder, short_list_error):
    with pytest.raises(ValueError, match="empty"):
        builder(P, [], 1.0)
    with pytest.raises(TypeError):
        builder(P, [1.0, "a"], 1.0)
    with pytest.raises(TypeError):
        builder(P, EIGEN, "x")
    # Errors arise in the order the gate list meets them.
    with pytest.raises(IndexError):
        builder(P[:2], [], 1.0)
    with pytest.raises(short_list_error):
        builder(P[:3], [], 1.0)
    with pytest.raises(IndexError):
        builder(P[:4], [], None, 4)
    assert len(builder(P[:4], EIGEN, BELOW)) == 10     # four positions suffice for n == 2
    assert len(builder(P[:5], [], None, 4)) == 34
    with pytest.raises(TypeError):
        builder(P)
    with pytest.raises(TypeError):
        builder(P, EIGEN, 1.0, 2, 5)
    with pytest.raises(TypeError):
        builder(P, EIGEN, tau=1.0)


def test_framework_refusals_propagate():
    with pytest.raises(TypeError):
        _phase_estimation_cir([0, "a", 2, 3], EIGEN, BELOW)
    with pytest.raises(ValueError):
        _phase_estimation_cir([0, 1, -2, 3], EIGEN, BELOW)
    with pytest.raises(ValueError):       # the control is the gate's own qubit
        _phase_estimation_cir([0, 1, 2, 2], EIGEN, BELOW)
    with pytest.raises(ValueError):
        _cnot_cir([0, 1, 1])
    assert len(_cnot_cir({0: 4, 1: 5, 2: 6})) == 6      # any indexable sequence


# --- phase estimation: what it computes ---------------------------------------------

PHASE_CASES = [(2, BELOW), (2, MIDDLE), (2, AT_MAX), (2, math.nan), (4, None), (3, None)]


@pytest.mark.parametrize("n, tao", PHASE_CASES)
def test_forward_then_reverse_is_the_identity(n, tao):
    c = QCircuit() << _phase_estimation_cir(list(range(8)), EIGEN, tao, n)
    c << _phase_estimation_reverse_cir(list(range(8)), EIGEN, tao, n)
    rng = np.random.default_rng(5)
    for _ in range(3):
        state = rng.normal(size=32) + 1j * rng.normal(size=32)
        state /= np.linalg.norm(state)
        out = StateVector(5).evolve(_prepare(state) << c).ndarray()
        expected = StateVector(5).evolve(_prepare(state)).ndarray()
        np.testing.assert_allclose(out, expected, atol=1e-10)


def _prepare(state):
    encoder = Encode()
    encoder.amplitude_encode(list(range(5)), state)
    return QCircuit() << encoder.get_circuit()


@pytest.mark.parametrize("n, tao", PHASE_CASES)
def test_reverse_is_the_framework_inverse(n, tao):
    forward = _phase_estimation_cir(list(range(5)), EIGEN, tao, n)
    reverse = _phase_estimation_reverse_cir(list(range(5)), EIGEN, tao, n)
    for basis in range(32):
        bits = {k: (basis >> k) & 1 for k in range(5)}
        np.testing.assert_allclose(run(reverse, 5, bits), run(forward.dagger(), 5, bits), atol=1e-12)


def register(index):
    return 2 * read(index, [1]) + read(index, [2])


@pytest.mark.parametrize("tao, values", [
    (BELOW, {3: 0.5, 2: 0.5}),
    (MIDDLE, {2: 0.5, 1: 0.5}),
    (ABOVE, {0: math.cos(pi / 8) ** 2, 2: math.sin(pi / 8) ** 2}),
])
def test_two_feature_register_from_all_zero(tao, values):
    state = run(_phase_estimation_cir(list(range(5)), EIGEN, tao), 5)
    probs = np.abs(state) ** 2
    found = {}
    for index in np.flatnonzero(probs > 1e-12):
        found[register(int(index))] = found.get(register(int(index)), 0.0) + probs[index]
    assert found == pytest.approx(values, abs=1e-9)
    assert marginal(state, [0, 4]) == pytest.approx({0: 1.0})


@pytest.mark.parametrize("tao, plus, minus", [(BELOW, 3, 2), (MIDDLE, 2, 1)])
def test_register_reads_the_eigenphase_of_the_data_qubit(tao, plus, minus):
    prep = QCircuit() << H(3)
    minus_prep = QCircuit() << X(3) << H(3)
    for prepared, value, sign in [(prep, plus, 1), (minus_prep, minus, -1)]:
        state = run(prepared << _phase_estimation_cir(list(range(5)), EIGEN, tao), 5)
        index = int(np.argmax(np.abs(state)))
        assert register(index) == value
        # q3 is left in the same eigenstate.
        amp0, amp1 = state[index & ~8], state[index | 8]
        assert abs(abs(amp0) - math.sqrt(0.5)) < 1e-9 and abs(amp1 - sign * amp0) < 1e-9


@pytest.mark.parametrize("q3, q4", list(itertools.product([0, 1], repeat=2)))
def test_four_feature_register_copies_the_data_qubits(q3, q4):
    out = basis_index(run(_phase_estimation_cir(list(range(8)), [], None, 4), 5, {3: q3, 4: q4}))
    assert [read(out, [k]) for k in range(5)] == [0, q3, q4, q3, q4]


def test_other_feature_count_leaves_the_register_at_zero():
    assert basis_index(run(_phase_estimation_cir(list(range(3)), [], None, 7), 3)) == 0


def test_measuring_q1_after_the_below_case_always_gives_one():
    state = run(_phase_estimation_cir(list(range(5)), EIGEN, BELOW), 5)
    assert marginal(state, [1]) == pytest.approx({1: 1.0})


# --- transitions and the flag --------------------------------------------------------

def test_transition_gate_lists():
    assert layout(_transition_cir(P, 2)) == gates(X(q(2)), CNOT(q(2), q(1)))
    assert layout(_transition_reverse_cir(P, 2)) == gates(CNOT(q(2), q(1)), X(q(2)))
    assert layout(_transition_cir(P, 4)) == gates(X(q(2)), TOFFOLI(q(1), q(2), q(7)), X(q(2)), CNOT(q(7), q(1)))
    assert layout(_transition_reverse_cir(P, 4)) == gates(CNOT(q(7), q(1)), X(q(2)), TOFFOLI(q(1), q(2), q(7)),
                                                          X(q(2)))
    for n in [3, 0, "4"]:
        assert layout(_transition_cir(P[:3], n)) == gates(X(q(2)))
        assert layout(_transition_reverse_cir(P[:3], n)) == gates(X(q(2)))
    assert layout(_transition_cir(P)) == layout(_transition_cir(P, 2))
    assert layout(_cnot_cir(P)) == gates(X(q(1)), X(q(2)), TOFFOLI(q(1), q(2), q(0)), X(q(1)), X(q(2)), X(q(0)))


def test_transition_errors():
    for builder in [_transition_cir, _transition_reverse_cir]:
        with pytest.raises(IndexError):
            builder(list(range(5)), 4)          # position 7 is needed
        with pytest.raises(IndexError):
            builder([0, 1], 2)
        assert len(builder([0, 1, 2], 9)) == 1
        with pytest.raises(TypeError):
            builder()
        with pytest.raises(TypeError):
            builder(P, n=2, m=1)
    with pytest.raises(IndexError):
        _cnot_cir([0, 1])
    with pytest.raises(TypeError):
        _cnot_cir(P, 2)


@pytest.mark.parametrize("value, out", [(0, 3), (1, 0), (2, 1), (3, 2)])
def test_two_feature_transition_table(value, out):
    # value = 2*q1 + q2 in, (q1 XOR NOT q2, NOT q2) out.
    bits = {1: value >> 1, 2: value & 1}
    index = basis_index(run(_transition_cir(list(range(3)), 2), 3, bits))
    assert register(index) == out
    assert basis_index(run(_transition_reverse_cir(list(range(3)), 2), 3, {1: out >> 1, 2: out & 1})) == \
        bits[1] * 2 + bits[2] * 4


FOUR_TABLE = {(0, 0, 0): (0, 0, 0), (1, 0, 0): (0, 0, 1), (0, 1, 0): (0, 1, 0), (1, 1, 0): (1, 1, 0),
              (0, 0, 1): (1, 0, 1), (1, 0, 1): (1, 0, 0), (0, 1, 1): (1, 1, 1), (1, 1, 1): (0, 1, 1)}


@pytest.mark.parametrize("bits_in, bits_out", list(FOUR_TABLE.items()))
def test_four_feature_transition_table(bits_in, bits_out):
    q1, q2, q7 = bits_in
    index = basis_index(run(_transition_cir(list(range(8)), 4), 8, {1: q1, 2: q2, 7: q7}))
    assert (read(index, [1]), read(index, [2]), read(index, [7])) == bits_out
    assert read(index, [0, 3, 4, 5, 6]) == 0


@pytest.mark.parametrize("n", [2, 4, 3])
def test_transition_then_reverse_is_the_identity(n):
    c = QCircuit() << _transition_cir(list(range(8)), n) << _transition_reverse_cir(list(range(8)), n)
    for basis in range(256):
        bits = {k: (basis >> k) & 1 for k in range(8)}
        assert basis_index(run(c, 8, bits)) == basis


@pytest.mark.parametrize("q0, q1, q2", list(itertools.product([0, 1], repeat=3)))
def test_flag_circuit_truth_table(q0, q1, q2):
    index = basis_index(run(_cnot_cir([0, 1, 2]), 3, {0: q0, 1: q1, 2: q2}))
    assert (read(index, [0]), read(index, [1]), read(index, [2])) == (q0 ^ (q1 | q2), q1, q2)


def flag_sequence(n):
    return (QCircuit() << _transition_cir(list(range(8)), n) << _cnot_cir(list(range(8)))
            << _transition_reverse_cir(list(range(8)), n))


@pytest.mark.parametrize("n", [2, 3])
@pytest.mark.parametrize("value", range(4))
def test_flag_sequence_marks_every_register_value_but_one(n, value):
    bits = {1: value >> 1, 2: value & 1}
    index = basis_index(run(flag_sequence(n), 8, bits))
    assert register(index) == value
    assert read(index, [0]) == (value != 1)


@pytest.mark.parametrize("q1, q2, q7", list(itertools.product([0, 1], repeat=3)))
def test_four_feature_flag_sequence(q1, q2, q7):
    index = basis_index(run(flag_sequence(4), 8, {1: q1, 2: q2, 7: q7}))
    assert (read(index, [1]), read(index, [2]), read(index, [7])) == (q1, q2, q7)
    assert read(index, [0]) == (q2 if q7 == 0 else 1)


@pytest.mark.parametrize("m", [range(7, 31), range(30, 6, -3), range(2, 3), range(0, 2**60), range(2**60, 5, -1)])
@pytest.mark.parametrize("tao", [-1, 7, 12, 30, 2**61])
def test_ranges_as_eigenvalues_behave_as_their_elements(m, tao):
    # Answered from the ends of the range: the same branch as min()/max() give.
    below = tao < min(m[0], m[-1])
    middle = not below and tao < max(m[0], m[-1])
    case = "below" if below else "middle" if middle else "neither"
    assert layout(_phase_estimation_cir(P, m, tao)) == gates(*forward_two(case))
    assert layout(_phase_estimation_reverse_cir(P, m, tao)) == gates(*reverse_two(case))


@pytest.mark.parametrize("builder", [_phase_estimation_cir, _phase_estimation_reverse_cir])
def test_empty_range_as_eigenvalues(builder):
    with pytest.raises(ValueError, match=r"^min\(\) iterable argument is empty$"):
        builder(P, range(4, 4), 1)
