"""Bad input gets a clear Python exception, never a crash or a silent answer."""

import math

import numpy as np
import pytest

import velmora3.core as core
from dense_reference import GATE_KINDS
from velmora3.core import CPUQVM, CNOT, H, QCircuit, QProg, X, measure
from velmora3.quantum_info import StateVector

NOT_INTEGERS = [1.0, 0.5, np.float64(1.0), np.float32(1.0), "0", None, [0], 1j]
NEGATIVE = [-1, np.int64(-3), -(2**70)]


def gate_with(name, bad_position, bad_value):
    factory, arity, n_params = GATE_KINDS[name]
    args = [0, 1, 2][:arity] + [0.5] * n_params
    args[bad_position] = bad_value
    return lambda: factory(*args)


@pytest.mark.parametrize("name", sorted(GATE_KINDS))
@pytest.mark.parametrize("value", NOT_INTEGERS, ids=repr)
def test_non_integer_qubit(name, value):
    arity = GATE_KINDS[name][1]
    with pytest.raises(TypeError, match="integer"):
        gate_with(name, arity - 1, value)()


@pytest.mark.parametrize("name", sorted(GATE_KINDS))
@pytest.mark.parametrize("value", NEGATIVE, ids=repr)
def test_negative_qubit(name, value):
    with pytest.raises(ValueError, match="non-negative"):
        gate_with(name, 0, value)()


@pytest.mark.parametrize("value", [2**31, 2**64, 10**30])
def test_huge_qubit(value):
    with pytest.raises(ValueError, match="too large"):
        H(value)


@pytest.mark.parametrize(
    "name, qubits",
    [("CNOT", [1, 1]), ("CZ", [0, 0]), ("CR", [2, 2]), ("SWAP", [3, 3]),
     ("TOFFOLI", [0, 1, 0]), ("TOFFOLI", [1, 1, 0]), ("TOFFOLI", [0, 2, 2])],
)
def test_same_qubit_twice_in_gate(name, qubits):
    factory, _, n_params = GATE_KINDS[name]
    with pytest.raises(ValueError, match="twice"):
        factory(*qubits, *[0.5] * n_params)


@pytest.mark.parametrize(
    "make",
    [
        lambda: H(0).control(0),
        lambda: CNOT(0, 1).control([2, 1]),
        lambda: core.TOFFOLI(0, 1, 2).control(0),
        lambda: H(0).control([1, 1]),
        lambda: H(0).control(1).control(1),
        lambda: (QCircuit() << H(0) << X(1)).control(1),
        lambda: H(0).control(-1),
        lambda: H(0).control(1.5),
    ],
    ids=["own", "cnot-target", "toffoli-control", "listed-twice", "added-twice", "circuit", "negative", "float"],
)
def test_bad_controls(make):
    with pytest.raises((ValueError, TypeError)):
        make()


@pytest.mark.parametrize("angle", ["0.5", b"1", None, 1j, np.complex64(1 + 1j), np.complex128(1), [0.5]], ids=repr)
def test_non_real_angle(angle):
    with pytest.raises(TypeError):
        core.RX(0, angle)


@pytest.mark.parametrize("name", sorted(GATE_KINDS))
def test_wrong_argument_count(name):
    factory, arity, n_params = GATE_KINDS[name]
    with pytest.raises(TypeError):
        factory(*range(arity + n_params + 1))
    with pytest.raises(TypeError):
        factory(*range(arity + n_params - 1))


@pytest.mark.parametrize(
    "qubits, cbits",
    [([0, 1], [0]), ([0], [0, 1]), ([], [0]), (0, [0, 1]), ([0, 1], 0), ([0, -1], [0, 1]), ([0], [-1]), (0.0, 0)],
    ids=repr,
)
def test_bad_measurements(qubits, cbits):
    with pytest.raises((ValueError, TypeError)):
        measure(qubits, cbits)


@pytest.mark.parametrize(
    "prog",
    [
        lambda: QProg(2) << H(0),
        lambda: QProg(2) << H(0) << measure([0, 1], [0, 1]),
        lambda: QProg() << H(1),
    ],
    ids=["exact", "sampled", "unsized"],
)
@pytest.mark.parametrize(
    "query", [[2], [0, 5], [0, 0], [-1], [0.0], 2], ids=["missing", "missing-second", "repeated", "negative", "float", "int"]
)
def test_result_query_for_qubit_not_in_program(prog, query):
    qvm = CPUQVM()
    qvm.run(prog(), 10)
    for method in (qvm.result().get_prob_dict, qvm.result().get_prob_list):
        with pytest.raises((ValueError, TypeError)):
            method(query)


@pytest.mark.parametrize(
    "prog",
    [lambda: QProg() << H(60), lambda: QProg(62), lambda: QProg(200) << H(0), lambda: QProg() << H(2**30 - 1)],
    ids=["H(60)", "QProg(62)", "QProg(200)", "largest-qubit"],
)
def test_state_too_large_is_refused(prog):
    with pytest.raises((MemoryError, ValueError)):
        CPUQVM().run(prog(), 1)


@pytest.mark.parametrize("n", [60, 100, 2**30 - 1])
def test_state_vector_too_large_is_refused(n):
    with pytest.raises((MemoryError, ValueError)):
        StateVector(n)


@pytest.mark.parametrize("shots", [0, -1])
def test_bad_shots_on_measured_program(shots):
    with pytest.raises(ValueError):
        CPUQVM().run(QProg(1) << H(0) << measure(0, 0), shots)


def test_calls_out_of_order_and_wrong_types():
    qvm = CPUQVM()
    with pytest.raises(ValueError):
        qvm.result()
    qvm.run(QProg(1) << H(0), 1)
    with pytest.raises(ValueError):
        qvm.result().get_counts()   # nothing was measured
    with pytest.raises(TypeError):
        qvm.run(QCircuit() << H(0), 1)
    with pytest.raises(TypeError):
        QCircuit() << QProg(1)
    with pytest.raises(TypeError):
        QProg(1) << 3
    with pytest.raises(TypeError):
        CPUQVM(seed=1.5)
    with pytest.raises(TypeError):
        core.seed("1")
    with pytest.raises(TypeError):
        QProg(1.0)
    with pytest.raises(ValueError):
        QProg(-1)


def test_evolve_needs_enough_qubits():
    with pytest.raises(ValueError):
        StateVector(2).evolve(QCircuit() << CNOT(0, 2))
    with pytest.raises(ValueError):
        StateVector(2).evolve(QCircuit() << H(0).control(3))


@pytest.mark.parametrize("gate", [core.RX(0, math.nan), core.U3(0, 0.1, math.nan, 0.2), core.CR(1, 0, math.nan)], ids=repr)
def test_nan_angles_propagate(gate):
    assert any(math.isnan(p) for p in gate.params)
    circuit = QCircuit() << H(0) << H(1) << gate
    amps = StateVector(2).evolve(circuit).ndarray()
    assert np.isnan(amps).any()
    qvm = CPUQVM()
    qvm.run(QProg(2) << circuit, 1)
    assert np.isnan(qvm.result().get_prob_list([0, 1])).any()
    # Shots cannot be drawn from NaN probabilities: refused, not sent to one state.
    with pytest.raises(ValueError, match="not finite"):
        qvm.run(QProg(2) << circuit << measure([0, 1], [0, 1]), 10)
