"""QCircuit and QProg: building, flattening, dagger, control, drawing."""

import numpy as np
import pytest

import velmora3.core as core
from dense_reference import apply_gate, circuit_operator, engine_unitary, random_gate
from velmora3.core import CNOT, CR, H, QCircuit, QProg, RX, U3, X, measure
from velmora3.quantum_info import StateVector


def random_circuit(rng, n, depth):
    c = QCircuit()
    for _ in range(depth):
        c << random_gate(rng, n)
    return c


def describe(gates):
    return [(g.name, g.qubits, g.params, g.controls) for g in gates]


def test_lshift_appends_in_place_and_flattens():
    inner = QCircuit() << H(1) << CNOT(1, 2)
    c = QCircuit()
    assert (c << X(0)) is c
    assert (c << inner << RX(2, 0.5)) is c
    assert len(c) == 4
    assert describe(c.gates()) == [
        ("X", [0], [], []), ("H", [1], [], []), ("CNOT", [1, 2], [], []), ("RX", [2], [0.5], [])
    ]
    inner << X(2)   # appending copied the gates; later changes to `inner` don't leak in
    assert len(c) == 4


def test_gates_returns_new_list():
    c = QCircuit() << H(0)
    c.gates().append(X(1))
    c.gates().clear()
    assert len(c) == 1 and len(c.gates()) == 1


def test_circuit_appended_to_itself_doubles():
    c = QCircuit() << H(0) << CNOT(0, 1)
    c << c
    assert describe(c.gates()) == 2 * [("H", [0], [], []), ("CNOT", [0, 1], [], [])]


class TaggedCircuit(QCircuit):
    def __init__(self, tag):
        super().__init__()
        self.tag = tag

    def bell(self, a, b):
        return self << H(a) << CNOT(a, b)


def test_python_subclass():
    c = TaggedCircuit("t").bell(0, 1)
    assert isinstance(c, TaggedCircuit) and c.tag == "t" and len(c) == 2
    amps = StateVector(2).evolve(c).ndarray()
    np.testing.assert_allclose(amps, [2**-0.5, 0, 0, 2**-0.5], atol=1e-12)
    outer = QCircuit() << c
    assert len(outer) == 2
    qvm = core.CPUQVM()
    qvm.run(QProg(2) << c, 1)
    assert qvm.result().get_prob_list([0, 1])[3] == pytest.approx(0.5)


@pytest.mark.parametrize("n", [1, 2, 3, 4, 5, 6])
@pytest.mark.parametrize("seed", [0, 1, 2])
def test_random_circuit_matches_dense_reference(n, seed):
    rng = np.random.default_rng(100 * n + seed)
    c = random_circuit(rng, n, depth=8 * n)
    reference = circuit_operator(c.gates(), n)
    amps = StateVector(n).evolve(c).ndarray()
    assert amps.dtype == np.complex128
    np.testing.assert_allclose(amps, reference[:, 0], atol=1e-10)
    qvm = core.CPUQVM()
    qvm.run(QProg(n) << c, 1)
    np.testing.assert_allclose(qvm.result().get_prob_list(list(range(n))), np.abs(reference[:, 0]) ** 2, atol=1e-10)


@pytest.mark.parametrize("n", [2, 3, 4])
def test_random_circuit_full_unitary(n):
    rng = np.random.default_rng(7 + n)
    c = random_circuit(rng, n, depth=10)
    np.testing.assert_allclose(engine_unitary(c, n), circuit_operator(c.gates(), n), atol=1e-10)


@pytest.mark.parametrize("seed", [3, 4])
def test_circuit_dagger(seed):
    rng = np.random.default_rng(seed)
    n = 4
    c = random_circuit(rng, n, depth=15)
    d = c.dagger()
    assert len(d) == len(c)
    assert [g.name for g in d.gates()] == [g.dagger().name for g in reversed(c.gates())]
    np.testing.assert_allclose(engine_unitary(d, n), circuit_operator(c.gates(), n).conj().T, atol=1e-10)
    np.testing.assert_allclose(engine_unitary(c << d, n), np.eye(2**n), atol=1e-10)


def test_circuit_control_adds_controls_to_each_gate():
    c = QCircuit() << H(0) << CR(0, 1, 0.7).control(2) << U3(1, 0.1, 0.2, 0.3)
    cc = c.control([3, 4])
    assert [g.controls for g in cc.gates()] == [[3, 4], [2, 3, 4], [3, 4]]
    assert [g.controls for g in c.gates()] == [[], [2], []]
    assert [g.controls for g in c.control(4).gates()] == [[4], [2, 4], [4]]
    n = 5
    expected = circuit_operator(cc.gates(), n)
    plain = circuit_operator(c.gates(), n)
    # When qubits 3 and 4 are 1 the controlled circuit acts as the plain one, otherwise as I.
    for k in range(2**n):
        column = expected[:, k]
        if (k >> 3) & 1 and (k >> 4) & 1:
            np.testing.assert_allclose(column, plain[:, k], atol=1e-12)
        else:
            np.testing.assert_allclose(column, np.eye(2**n)[:, k], atol=1e-12)
    np.testing.assert_allclose(engine_unitary(cc, n), expected, atol=1e-12)


def test_qprog_qubits():
    assert QProg().qubits() == []
    p = QProg(3)
    first = p.qubits()
    assert first == [0, 1, 2] and type(first) is list and all(type(q) is int for q in first)
    first.append(9)
    assert p.qubits() == [0, 1, 2]
    assert QProg(np.int64(2)).qubits() == [0, 1]


def test_qprog_lshift_takes_everything():
    sub = QProg(2) << X(1)
    p = QProg(3)
    assert (p << H(0)) is p
    assert (p << (QCircuit() << CNOT(0, 2))) is p
    assert (p << sub) is p
    assert (p << measure([0, 1], [0, 1]) << measure(2, 2)) is p
    qvm = core.CPUQVM(seed=1)
    qvm.run(p, 200)
    counts = qvm.result().get_counts()
    assert set(counts) <= {"010", "111"} and sum(counts.values()) == 200 and len(counts) == 2


def test_gate_after_measurement_is_refused():
    p = QProg(2) << measure(0, 0)
    with pytest.raises(ValueError):
        p << H(0)
    with pytest.raises(ValueError):
        p << (QCircuit() << CNOT(1, 0))
    p << H(1)   # other qubits stay usable


def test_qprog_refuses_qubits_outside_its_size():
    p = QProg(2)
    for item in (H(2), QCircuit() << CNOT(0, 3), H(0).control(2), measure(2, 0)):
        with pytest.raises(ValueError):
            p << item
    assert len(p.gates()) == 0


def test_draw_qprog():
    p = QProg(3) << H(0) << CNOT(0, 2) << CR(1, 0, 0.5).control(2) << measure([0, 1], [0, 1])
    text = core.draw_qprog(p)
    assert isinstance(text, str)
    lines = text.strip("\n").split("\n")
    assert len(lines) == 3
    assert all(line.startswith(f"q_{q}") for q, line in enumerate(lines))
    assert "H" in lines[0] and "CR(0.5)" in lines[0] and "X" in lines[2]
    assert "M0" in lines[0] and "M1" in lines[1]
    assert core.draw_qprog(QCircuit() << H(1)) and core.draw_qprog(H(0))


@pytest.mark.parametrize("n", [15, 18])
def test_large_random_circuit_matches_tensor_reference(n):
    # Wide enough that the kernels take their multi-threaded paths, controls included.
    rng = np.random.default_rng(n)
    c = random_circuit(rng, n, depth=60)
    expected = np.zeros(2**n, dtype=complex)
    expected[0] = 1
    for g in c.gates():
        expected = apply_gate(expected, g)
    np.testing.assert_allclose(StateVector(n).evolve(c).ndarray(), expected, atol=1e-10)
