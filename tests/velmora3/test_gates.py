"""Gate factories, QGate properties, matrices, control() and dagger()."""

from fractions import Fraction

import numpy as np
import pytest

import velmora3.core as core
from dense_reference import GATE_KINDS, engine_unitary, gate_operator, operator_of

ALL_KINDS = sorted(GATE_KINDS)
# Angles outside [-2pi, 2pi] on purpose: an angle reduced modulo 2pi would flip
# the sign of RX/RY/RZ/U3 matrices (they have period 4pi).
ANGLES = (7.3, -11.2, 2.9)


def make(name, qubits, angles=ANGLES):
    factory, arity, n_params = GATE_KINDS[name]
    return factory(*qubits[:arity], *angles[:n_params])


@pytest.mark.parametrize("name", ALL_KINDS)
def test_factory_properties(name):
    _, arity, n_params = GATE_KINDS[name]
    qubits = [4, 1, 3][:arity]
    g = make(name, qubits)
    assert g.name == name
    assert g.qubits == qubits
    assert g.controls == []
    assert g.params == list(ANGLES[:n_params])
    assert all(type(p) is float for p in g.params)


@pytest.mark.parametrize("name", ALL_KINDS)
def test_matrix_is_the_standard_unitary(name):
    _, arity, n_params = GATE_KINDS[name]
    g = make(name, [0, 1, 2])
    m = g.matrix()
    assert m.dtype == np.complex128 and m.shape == (2**arity, 2**arity)
    expected = gate_operator(arity, name, list(range(arity)), ANGLES[:n_params])
    np.testing.assert_allclose(m, expected, atol=1e-12)


@pytest.mark.parametrize("name", ALL_KINDS)
def test_matrix_ignores_extra_controls(name):
    g = make(name, [1, 2, 3])
    np.testing.assert_allclose(g.control([0, 5]).matrix(), g.matrix(), atol=0)


@pytest.mark.parametrize(
    "name, qubits, controls",
    [(name, q, c) for name in ALL_KINDS for q, c in [([3, 0, 2], []), ([0, 3, 1], [2]), ([2, 1, 0], [4, 3])]],
)
def test_engine_applies_gate_as_reference(name, qubits, controls):
    g = make(name, qubits)
    if controls:
        g = g.control(controls)
    n = 5
    np.testing.assert_allclose(
        engine_unitary(core.QCircuit() << g, n), operator_of(g, n), atol=1e-12
    )


@pytest.mark.parametrize("name", ALL_KINDS)
def test_dagger_inverts_and_keeps_controls(name):
    g = make(name, [2, 0, 3]).control([1])
    d = g.dagger()
    assert d.qubits == g.qubits and d.controls == [1]
    n = 4
    np.testing.assert_allclose(engine_unitary(core.QCircuit() << d, n), operator_of(g, n).conj().T, atol=1e-12)
    np.testing.assert_allclose(d.matrix(), g.matrix().conj().T, atol=1e-12)


@pytest.mark.parametrize(
    "gate, name, params",
    [
        (core.RX(0, 7.3), "RX", [-7.3]),
        (core.RY(0, -11.2), "RY", [11.2]),
        (core.RZ(0, 2.9), "RZ", [-2.9]),
        (core.U1(0, 7.3), "U1", [-7.3]),
        (core.CR(0, 1, -11.2), "CR", [11.2]),
        (core.U3(0, 7.3, -11.2, 2.9), "U3", [-7.3, -2.9, 11.2]),
        (core.U2(0, 7.3, -11.2), "U3", [-np.pi / 2, 11.2, -7.3]),
    ],
)
def test_dagger_names_and_angles(gate, name, params):
    d = gate.dagger()
    assert d.name == name
    np.testing.assert_allclose(d.params, params, rtol=0, atol=1e-15)


@pytest.mark.parametrize("name", ["I", "H", "X", "Y", "Z", "CNOT", "CZ", "SWAP", "TOFFOLI"])
def test_dagger_of_self_inverse_gate_is_unchanged(name):
    g = make(name, [0, 1, 2])
    d = g.dagger()
    assert (d.name, d.qubits, d.params) == (g.name, g.qubits, g.params)


def test_control_appends_after_existing_and_copies():
    g = core.CNOT(0, 1)
    c1 = g.control(3)
    c2 = c1.control([5, 4])
    assert g.controls == [] and c1.controls == [3] and c2.controls == [3, 5, 4]
    assert c2.qubits == [0, 1] and c2.name == "CNOT"


@pytest.mark.parametrize(
    "qubit", [True, False, np.int64(3), np.uint8(2), np.int32(0), 5], ids=lambda v: f"{type(v).__name__}({v})"
)
def test_integer_like_qubits(qubit):
    assert core.H(qubit).qubits == [int(qubit)]


@pytest.mark.parametrize(
    "angle",
    [3, True, 0.25, np.float64(0.25), np.float32(0.25), np.int64(-4), np.int8(2), Fraction(1, 4), 123.0, -1e-300],
    ids=lambda v: f"{type(v).__name__}({v})",
)
def test_real_number_angles(angle):
    g = core.RY(0, angle)
    assert g.params == [float(angle)]
    np.testing.assert_allclose(g.matrix(), gate_operator(1, "RY", [0], [float(angle)]), atol=1e-12)


def test_repr_names_gate():
    assert repr(core.CR(0, 1, 0.5).control([2])).startswith("CR(0, 1, 0.5")
