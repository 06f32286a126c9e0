"""The benchmark circuits, written once as plain gate lists and translated for each library.

A gate is a tuple (name, qubits, angle): name one of H, RX, RY, RZ, CNOT, CZ, CP, SWAP;
qubits a tuple (control first for CNOT and CP); angle a float or None. Qubit 0 is the
least significant bit of a basis-state index in all three libraries, so their final
states can be compared element by element.
"""

import math

import numpy as np


def qft(n):
    """The quantum Fourier transform on n qubits: H and controlled phases, then the swaps."""
    gates = []
    for target in reversed(range(n)):
        gates.append(("H", (target,), None))
        for control in reversed(range(target)):
            gates.append(("CP", (control, target), math.pi / 2 ** (target - control)))
    for k in range(n // 2):
        gates.append(("SWAP", (k, n - 1 - k), None))
    return gates


def layered_random(n, depth=10, seed=2024):
    """`depth` layers: a random RX/RY/RZ on every qubit, then CNOT or CZ on neighbouring pairs.

    Pairs start at qubit 0 on even layers and at qubit 1 on odd layers (a brick wall).
    """
    rng = np.random.default_rng(seed)
    gates = []
    for layer in range(depth):
        for q in range(n):
            kind = ("RX", "RY", "RZ")[rng.integers(3)]
            gates.append((kind, (q,), float(rng.uniform(0, 2 * math.pi))))
        for a in range(layer % 2, n - 1, 2):
            gates.append((("CNOT", "CZ")[rng.integers(2)], (a, a + 1), None))
    return gates


CIRCUITS = {"qft": qft, "random": layered_random}


# ---- velmora3 -----------------------------------------------------------------

def to_velmora(gates):
    from velmora3 import core

    factories = {"H": core.H, "RX": core.RX, "RY": core.RY, "RZ": core.RZ,
                 "CNOT": core.CNOT, "CZ": core.CZ, "CP": core.CR, "SWAP": core.SWAP}
    circuit = core.QCircuit()
    for name, qubits, angle in gates:
        args = qubits if angle is None else (*qubits, angle)
        circuit << factories[name](*args)
    return circuit


# ---- qulacs -------------------------------------------------------------------

def to_qulacs(gates, n):
    import qulacs

    circuit = qulacs.QuantumCircuit(n)
    for name, qubits, angle in gates:
        if name == "H":
            circuit.add_H_gate(qubits[0])
        elif name == "RX":
            circuit.add_RotX_gate(qubits[0], angle)
        elif name == "RY":
            circuit.add_RotY_gate(qubits[0], angle)
        elif name == "RZ":
            circuit.add_RotZ_gate(qubits[0], angle)
        elif name == "CNOT":
            circuit.add_CNOT_gate(*qubits)
        elif name == "CZ":
            circuit.add_CZ_gate(*qubits)
        elif name == "CP":
            # A controlled 2x2 is qulacs's fastest form of a controlled phase (about twice
            # as fast as the equivalent DiagonalMatrix on 22 qubits).
            gate = qulacs.gate.DenseMatrix(qubits[1], np.diag([1.0, np.exp(1j * angle)]))
            gate.add_control_qubit(qubits[0], 1)
            circuit.add_gate(gate)
        elif name == "SWAP":
            circuit.add_SWAP_gate(*qubits)
        else:
            raise ValueError(name)
    return circuit


# ---- qiskit -------------------------------------------------------------------

def to_qiskit(gates, n):
    from qiskit import QuantumCircuit

    circuit = QuantumCircuit(n)
    for name, qubits, angle in gates:
        if name == "H":
            circuit.h(qubits[0])
        elif name == "RX":
            circuit.rx(angle, qubits[0])
        elif name == "RY":
            circuit.ry(angle, qubits[0])
        elif name == "RZ":
            circuit.rz(angle, qubits[0])
        elif name == "CNOT":
            circuit.cx(*qubits)
        elif name == "CZ":
            circuit.cz(*qubits)
        elif name == "CP":
            circuit.cp(angle, *qubits)
        elif name == "SWAP":
            circuit.swap(*qubits)
        else:
            raise ValueError(name)
    return circuit
