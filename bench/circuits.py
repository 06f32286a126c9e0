"""The benchmark circuits, written once as plain gate lists and translated for each library.

A gate is a tuple (name, qubits, params): name one of the keys of ARITY; qubits a
tuple (controls first for CNOT, CP and TOFFOLI); params a tuple of angles, empty
for gates without one (RX, RY, RZ and CP take one angle, U3 takes theta, phi,
lambda). S and T are the phases diag(1, i) and diag(1, e^{i pi/4}). Qubit 0 is the
least significant bit of a basis-state index in all three libraries, so their
final states can be compared element by element.
"""

import math

import numpy as np

ARITY = {"H": 1, "X": 1, "Y": 1, "Z": 1, "S": 1, "T": 1, "RX": 1, "RY": 1, "RZ": 1, "U3": 1,
         "CNOT": 2, "CZ": 2, "CP": 2, "SWAP": 2, "TOFFOLI": 3}
ANGLES = {"RX": 1, "RY": 1, "RZ": 1, "CP": 1, "U3": 3}
ONE_QUBIT_KINDS = [k for k, a in ARITY.items() if a == 1]


def _angles(rng, kind):
    return tuple(float(a) for a in rng.uniform(0, 2 * math.pi, ANGLES.get(kind, 0)))


def qft(n):
    """The quantum Fourier transform on n qubits: H and controlled phases, then the swaps."""
    gates = []
    for target in reversed(range(n)):
        gates.append(("H", (target,), ()))
        for control in reversed(range(target)):
            gates.append(("CP", (control, target), (math.pi / 2 ** (target - control),)))
    for k in range(n // 2):
        gates.append(("SWAP", (k, n - 1 - k), ()))
    return gates


def layered_random(n, depth=10, seed=2024):
    """`depth` layers: a random RX/RY/RZ on every qubit, then CNOT or CZ on neighbouring pairs.

    Pairs start at qubit 0 on even layers and at qubit 1 on odd layers (a brick wall).
    No two one-qubit gates follow each other on a qubit, so gate fusion has little to merge.
    """
    rng = np.random.default_rng(seed)
    gates = []
    for layer in range(depth):
        for q in range(n):
            kind = ("RX", "RY", "RZ")[rng.integers(3)]
            gates.append((kind, (q,), _angles(rng, kind)))
        for a in range(layer % 2, n - 1, 2):
            gates.append((("CNOT", "CZ")[rng.integers(2)], (a, a + 1), ()))
    return gates


def one_qubit_runs(n, depth=10, seed=2024):
    """On each qubit in turn, a run of `depth` one-qubit gates of random kinds
    (H, X, Y, Z, S, T, RX, RY, RZ, U3): the case where gate fusion merges each
    run into one 2x2 matrix."""
    rng = np.random.default_rng(seed)
    gates = []
    for q in range(n):
        for _ in range(depth):
            kind = ONE_QUBIT_KINDS[rng.integers(len(ONE_QUBIT_KINDS))]
            gates.append((kind, (q,), _angles(rng, kind)))
    return gates


def random_all_kinds(n, gates_per_qubit=10, seed=2024):
    """gates_per_qubit * n gates, each of a kind drawn uniformly from every kind
    of ARITY (Toffoli included) on distinct qubits drawn at random."""
    rng = np.random.default_rng(seed)
    kinds = list(ARITY)
    gates = []
    for _ in range(gates_per_qubit * n):
        kind = kinds[rng.integers(len(kinds))]
        qubits = tuple(int(q) for q in rng.choice(n, ARITY[kind], replace=False))
        gates.append((kind, qubits, _angles(rng, kind)))
    return gates


CIRCUITS = {"qft": qft, "brick": layered_random, "1q-runs": one_qubit_runs, "mixed": random_all_kinds}


# ---- velmora3 -----------------------------------------------------------------

def to_velmora(gates):
    from velmora3 import core

    factories = {"H": core.H, "X": core.X, "Y": core.Y, "Z": core.Z, "RX": core.RX, "RY": core.RY,
                 "RZ": core.RZ, "U3": core.U3, "CNOT": core.CNOT, "CZ": core.CZ, "CP": core.CR,
                 "SWAP": core.SWAP, "TOFFOLI": core.TOFFOLI,
                 "S": lambda q: core.U1(q, math.pi / 2), "T": lambda q: core.U1(q, math.pi / 4)}
    circuit = core.QCircuit()
    for name, qubits, params in gates:
        circuit << factories[name](*qubits, *params)
    return circuit


# ---- qulacs -------------------------------------------------------------------

def _qulacs_controlled_phase(control, target, angle):
    # A controlled 2x2 is qulacs's fastest form of a controlled phase (about twice
    # as fast as the equivalent DiagonalMatrix on 22 qubits).
    import qulacs

    gate = qulacs.gate.DenseMatrix(target, np.diag([1.0, np.exp(1j * angle)]))
    gate.add_control_qubit(control, 1)
    return gate


def to_qulacs(gates, n):
    import qulacs

    circuit = qulacs.QuantumCircuit(n)
    add = {"H": circuit.add_H_gate, "X": circuit.add_X_gate, "Y": circuit.add_Y_gate, "Z": circuit.add_Z_gate,
           "S": circuit.add_S_gate, "T": circuit.add_T_gate, "RX": circuit.add_RotX_gate,
           "RY": circuit.add_RotY_gate, "RZ": circuit.add_RotZ_gate, "U3": circuit.add_U3_gate,
           "CNOT": circuit.add_CNOT_gate, "CZ": circuit.add_CZ_gate, "SWAP": circuit.add_SWAP_gate,
           "CP": lambda c, t, a: circuit.add_gate(_qulacs_controlled_phase(c, t, a)),
           "TOFFOLI": lambda a, b, t: circuit.add_gate(qulacs.gate.TOFFOLI(a, b, t))}
    for name, qubits, params in gates:
        add[name](*qubits, *params)
    return circuit


# ---- qiskit -------------------------------------------------------------------

def to_qiskit(gates, n):
    from qiskit import QuantumCircuit

    circuit = QuantumCircuit(n)
    add = {"H": circuit.h, "X": circuit.x, "Y": circuit.y, "Z": circuit.z, "S": circuit.s, "T": circuit.t,
           "CNOT": circuit.cx, "CZ": circuit.cz, "SWAP": circuit.swap, "TOFFOLI": circuit.ccx,
           "RX": lambda q, a: circuit.rx(a, q), "RY": lambda q, a: circuit.ry(a, q),
           "RZ": lambda q, a: circuit.rz(a, q), "U3": lambda q, t, p, l: circuit.u(t, p, l, q),
           "CP": lambda c, t, a: circuit.cp(a, c, t)}
    for name, qubits, params in gates:
        add[name](*qubits, *params)
    return circuit
