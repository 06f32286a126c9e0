"""Quantum_SVR.cir_real and dist of velmora_alg.Wendix: the encoding circuit
and the fidelity of two encoded samples."""
import math

import numpy as np
import pytest

from velmora3.core import CPUQVM, QCircuit, QProg
from velmora_alg.Wendix import Quantum_SVR
from velmora_alg.Wendix.Wendix import parse_quantum_result_dict
from wendix_reference import fidelity

A, B = 0.37, -1.91


@pytest.fixture(scope="module")
def model():
    return Quantum_SVR(np.array([[0.0, 1.0], [1.0, 0.5], [2.0, 2.0], [3.0, -1.0]]), [0.0, 1.0, 2.0, 3.0])


def layout(circuit):
    return [(g.name, g.qubits, g.params, g.controls) for g in circuit.gates()]


SEVEN_GATES = [
    ("H", [0], [], []),
    ("H", [1], [], []),
    ("RY", [0], [A], []),
    ("RY", [1], [B], []),
    ("CZ", [0, 1], [], []),
    ("RX", [0], [B], []),
    ("RX", [1], [A], []),
]


# --- cir_real --------------------------------------------------------------------

@pytest.mark.parametrize("cs", [[A, B], [A, B, 99.0], (A, B), np.array([A, B]), [np.float32(A), np.float64(B)]],
                         ids=["list", "extra-value-ignored", "tuple", "array", "numpy-scalars"])
def test_seven_gate_table(cs):
    c = Quantum_SVR.cir_real([0, 1], cs)
    assert isinstance(c, QCircuit)
    got = layout(c)
    assert [g[:2] for g in got] == [g[:2] for g in SEVEN_GATES]
    for (_, _, params, controls), (_, _, want, _) in zip(got, SEVEN_GATES):
        assert params == pytest.approx(want, abs=1e-7) and controls == []


def test_static_on_the_instance_and_a_new_circuit_each_call(model):
    first = model.cir_real([0, 1], [A, B])
    assert layout(first) == layout(Quantum_SVR.cir_real([0, 1], [A, B])) == SEVEN_GATES
    assert model.cir_real([0, 1], [A, B]) is not first


def test_other_qubits_and_three_qubits_take_values_in_reverse_for_rx():
    assert layout(Quantum_SVR.cir_real([4, 2], [A, B])) == [
        ("H", [4], [], []), ("H", [2], [], []), ("RY", [4], [A], []), ("RY", [2], [B], []),
        ("CZ", [4, 2], [], []), ("RX", [4], [B], []), ("RX", [2], [A], [])]
    got = layout(Quantum_SVR.cir_real([5, 3, 1], [1.0, 2.0, 3.0, 4.0]))
    assert got == [("H", [5], [], []), ("H", [3], [], []), ("H", [1], [], []),
                   ("RY", [5], [1.0], []), ("RY", [3], [2.0], []), ("RY", [1], [3.0], []),
                   ("CZ", [5, 3], [], []),
                   ("RX", [5], [3.0], []), ("RX", [3], [2.0], []), ("RX", [1], [1.0], [])]


@pytest.mark.parametrize("qb, cs, error, text", [
    ([0], [A, B], IndexError, "list index out of range"),          # CZ needs two qubits
    ([], [A, B], IndexError, "list index out of range"),
    ([0, 1], [A], IndexError, "list index out of range"),          # Y-rotation layer
    ([0, 1], np.array([A]), IndexError, "index 1 is out of bounds"),
    ([0, 1, 2], [A, B], IndexError, "list index out of range"),
    ([0, 0], [A, B], ValueError, "twice"),                           # the framework's CZ
    ([0, -1], [A, B], ValueError, "non-negative"),
    ([0, 1.0], [A, B], TypeError, "integer"),
    ([0, 1], [A, "b"], TypeError, "real number"),
    ([0, 1], [A, 1j], TypeError, "real number"),
    (5, [A, B], TypeError, "has no len"),
    ([0, 1], 0.5, TypeError, "not subscriptable"),
])
def test_cir_real_errors(qb, cs, error, text):
    with pytest.raises(error, match=text):
        Quantum_SVR.cir_real(qb, cs)


def test_cir_real_refuses_a_circuit_too_large_for_memory_before_building_it():
    with pytest.raises(MemoryError, match="GiB"):
        Quantum_SVR.cir_real(range(2**40), [])


def test_cir_real_arguments_bind_like_a_python_function():
    assert layout(Quantum_SVR.cir_real(cs=[A, B], qb=[0, 1])) == SEVEN_GATES
    with pytest.raises(TypeError, match=r"missing 1 required positional argument: 'cs'"):
        Quantum_SVR.cir_real([0, 1])


# --- dist ------------------------------------------------------------------------

SAMPLES = [(0.0, 0.0), (A, B), (-2.5, 7.1), (1e-9, 3.0), (100.0, -42.0), (math.pi, -math.pi)]


@pytest.mark.parametrize("s", SAMPLES)
def test_dist_of_a_sample_with_itself_is_one(model, s):
    assert model.dist(list(s), np.array(s)) == pytest.approx(1.0, abs=1e-12)


@pytest.mark.parametrize("s, t", [(SAMPLES[1], SAMPLES[2]), (SAMPLES[3], SAMPLES[4]), (SAMPLES[0], SAMPLES[5])])
def test_dist_is_symmetric_and_matches_the_state_model(model, s, t):
    d = model.dist(s, t)
    assert type(d) is float
    assert d == pytest.approx(model.dist(t, s), abs=1e-12)
    assert d == pytest.approx(fidelity(s, t), abs=1e-12)
    assert 0.0 <= d <= 1.0 + 1e-12


def test_dist_equals_the_framework_run_it_describes(model):
    x, y = [0.8, -0.3], [1.7, 2.9]
    prog = QProg(2)
    qv = prog.qubits()
    prog << Quantum_SVR.cir_real(qv, x) << Quantum_SVR.cir_real(qv, y).dagger()
    machine = CPUQVM()
    machine.run(prog, 1000)
    want = parse_quantum_result_dict(machine.result().get_prob_dict(qv), qv, select_max=-1)["00"]
    assert model.dist(x, y) == pytest.approx(want, abs=1e-14)


def test_orthogonal_encodings_give_zero_not_a_key_error(model):
    # (c, pi/2) and (c, -pi/2) encode to orthogonal states for every c: the
    # outcome "00" has probability 0 and is still listed.
    assert model.dist([0.7, math.pi / 2], [0.7, -math.pi / 2]) == pytest.approx(0.0, abs=1e-15)
    assert model.k_kernel([[0.7, math.pi / 2]], [[0.7, -math.pi / 2]])[0, 0] == pytest.approx(0.0, abs=1e-15)


@pytest.mark.parametrize("x, y, error, text", [
    ([A], [A, B], IndexError, "list index out of range"),
    ([A, B], [B], IndexError, "list index out of range"),
    (A, [A, B], TypeError, "not subscriptable"),
    ([A, "b"], [A, B], TypeError, "real number"),
    ([math.nan, B], [A, B], ValueError, "测量概率总和为nan，不符合归一化条件（应为1.0）"),
    ([A, B], [math.inf, B], ValueError, "测量概率总和为nan，不符合归一化条件（应为1.0）"),
])
def test_dist_errors(model, x, y, error, text):
    with pytest.raises(error, match=text):
        model.dist(x, y)


def test_dist_uses_a_replaced_cir_real():
    calls = []

    class Traced(Quantum_SVR):
        @staticmethod
        def cir_real(qb, cs):
            calls.append((list(qb), list(cs)))
            return Quantum_SVR.cir_real(qb, [cs[1], cs[0]])

    m = Traced([[0.0, 1.0], [1.0, 0.0], [2.0, 3.0]], [0, 1, 2])
    assert m.dist([A, B], [0.2, 0.9]) == pytest.approx(fidelity((B, A), (0.9, 0.2)), abs=1e-12)
    assert calls == [([0, 1], [A, B]), ([0, 1], [0.2, 0.9])]
