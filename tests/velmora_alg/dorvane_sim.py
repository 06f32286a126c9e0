"""Simulation helpers for the comparator tests: prepare a basis state with X
gates, run a circuit on the state-vector simulator and read qubits back."""
import numpy as np

from velmora3.core import QCircuit, X
from velmora3.quantum_info import StateVector


def bits_of(value, qubits):
    """{qubit: bit} placing value in the register, qubits[0] least significant."""
    return {q: (value >> k) & 1 for k, q in enumerate(qubits)}


def run(circuit, n_qubits, assignment=None):
    """Amplitudes after `circuit` on the basis state given by {qubit: bit}."""
    prep = QCircuit()
    for q, bit in (assignment or {}).items():
        if bit:
            prep << X(q)
    return StateVector(n_qubits).evolve(prep << circuit).ndarray()


def basis_index(state):
    """The basis state that holds all of `state` (up to a phase)."""
    probs = np.abs(state) ** 2
    index = int(np.argmax(probs))
    assert probs[index] > 1 - 1e-9, f"not a basis state: max probability {probs[index]}"
    return index


def read(index, qubits):
    """The number held by `qubits` in basis state `index`."""
    return sum(((index >> q) & 1) << k for k, q in enumerate(qubits))


def marginal(state, qubits):
    """{value of qubits: probability} over the whole state."""
    probs = np.abs(state) ** 2
    out = {}
    for index in np.flatnonzero(probs > 1e-12):
        v = read(int(index), qubits)
        out[v] = out.get(v, 0.0) + probs[index]
    return out


def prob_one(state, qubit):
    """Probability of reading 1 on `qubit`."""
    return marginal(state, [qubit]).get(1, 0.0)


def layout(circuit):
    """(name, qubits, params, controls) of every gate, in order."""
    return [(g.name, g.qubits, g.params, g.controls) for g in circuit.gates()]


def gates(*items):
    c = QCircuit()
    for item in items:
        c << item
    return layout(c)
