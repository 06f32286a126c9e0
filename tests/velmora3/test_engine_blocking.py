"""Large states run gate sequences chunk by chunk: groups of consecutive gates
touching few qubits are applied to one cache-sized chunk at a time, chunks made
of the low qubits alone (contiguous) or of low qubits plus a few high ones
(gathered pieces). These circuits are built so that every kind of group forms,
with controls on qubit 0 (a kernel lane left alone) and on the highest qubits,
and are checked against the tensor reference amplitude by amplitude."""

import numpy as np
import pytest
from dense_reference import apply_gate, random_gate

import velmora3.core as core
from velmora3.quantum_info import StateVector


def spread_state(n):
    """A circuit giving every amplitude a different magnitude and phase."""
    c = core.QCircuit()
    for q in range(n):
        c << core.RY(q, 0.3 + 0.17 * q) << core.RZ(q, 0.9 - 0.11 * q)
    return c


def grouped_circuit(n, rng):
    c = core.QCircuit()
    for layer in range(3):
        # Rotations on every qubit then neighbour couplings: long runs of
        # gates on the low qubits, short ones on the high qubits.
        for q in range(n):
            c << core.U3(q, *rng.uniform(-np.pi, np.pi, 3))
        for a in range(layer % 2, n - 1, 2):
            c << (core.CNOT(a, a + 1) if rng.random() < 0.5 else core.CZ(a + 1, a))
        # Controls on qubit 0 and on the top qubits, targets everywhere.
        c << core.RX(n - 1, 0.4).control([0]) << core.H(1).control([0, n - 1])
        c << core.CR(n - 2, 0, 0.7) << core.SWAP(0, n - 1) << core.TOFFOLI(0, n - 1, n // 2)
        c << core.X(0).control([n - 2, n - 1]) << core.RZ(0, 0.3).control([n - 1])
        c << core.U1(n - 1, 0.2).control([0, 1, 2])
        # Random gates anywhere, some of them with up to three extra controls.
        for _ in range(25):
            c << random_gate(rng, n, max_controls=3)
    return c


@pytest.mark.parametrize("n", [17, 18])
def test_grouped_circuit_matches_tensor_reference(n):
    rng = np.random.default_rng(100 + n)
    c = spread_state(n) << grouped_circuit(n, rng)
    expected = np.zeros(2**n, dtype=complex)
    expected[0] = 1
    for g in c.gates():
        expected = apply_gate(expected, g)
    got = StateVector(n).evolve(c).ndarray()
    np.testing.assert_allclose(got, expected, atol=1e-10)
    qvm = core.CPUQVM()
    qvm.run(core.QProg(n) << c, 1)
    probs = qvm.result().get_prob_list(list(range(n)))
    np.testing.assert_allclose(probs, np.abs(expected) ** 2, atol=1e-12)

