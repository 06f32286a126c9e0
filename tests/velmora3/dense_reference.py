"""Dense numpy models of the framework's gates, built without the engine.

Operators on n qubits are 2^n x 2^n matrices with qubit 0 the least significant
bit of a basis index: a product of single-qubit factors is a kron with qubit
n-1 leftmost. Controlled gates are sums of projector products, so none of this
shares an indexing trick with the engine's kernels.
"""

import numpy as np
from scipy.linalg import expm

import velmora3.core as core

I2 = np.eye(2, dtype=complex)
PX = np.array([[0, 1], [1, 0]], dtype=complex)
PY = np.array([[0, -1j], [1j, 0]], dtype=complex)
PZ = np.array([[1, 0], [0, -1]], dtype=complex)
P0 = np.diag([1, 0]).astype(complex)
P1 = np.diag([0, 1]).astype(complex)
HADAMARD = np.array([[1, 1], [1, -1]], dtype=complex) / np.sqrt(2)


def u1(lam):
    return np.diag([1, np.exp(1j * lam)])


def u3(theta, phi, lam):
    c, s = np.cos(theta / 2), np.sin(theta / 2)
    return np.array([[c, -np.exp(1j * lam) * s], [np.exp(1j * phi) * s, np.exp(1j * (phi + lam)) * c]])


SINGLE = {
    "I": lambda: I2,
    "H": lambda: HADAMARD,
    "X": lambda: PX,
    "Y": lambda: PY,
    "Z": lambda: PZ,
    "RX": lambda t: expm(-0.5j * t * PX),
    "RY": lambda t: expm(-0.5j * t * PY),
    "RZ": lambda t: expm(-0.5j * t * PZ),
    "U1": u1,
    "U2": lambda phi, lam: u3(np.pi / 2, phi, lam),
    "U3": u3,
}

# name -> (factory, number of qubits, number of angles)
GATE_KINDS = {
    "I": (core.I, 1, 0),
    "H": (core.H, 1, 0),
    "X": (core.X, 1, 0),
    "Y": (core.Y, 1, 0),
    "Z": (core.Z, 1, 0),
    "RX": (core.RX, 1, 1),
    "RY": (core.RY, 1, 1),
    "RZ": (core.RZ, 1, 1),
    "U1": (core.U1, 1, 1),
    "U2": (core.U2, 1, 2),
    "U3": (core.U3, 1, 3),
    "CNOT": (core.CNOT, 2, 0),
    "CZ": (core.CZ, 2, 0),
    "CR": (core.CR, 2, 1),
    "SWAP": (core.SWAP, 2, 0),
    "TOFFOLI": (core.TOFFOLI, 3, 0),
}


def product(n, factors):
    """The n-qubit operator that applies factors[q] on qubit q and I elsewhere."""
    out = np.ones((1, 1), dtype=complex)
    for q in reversed(range(n)):
        out = np.kron(out, factors.get(q, I2))
    return out


def gate_operator(n, name, qubits, params, controls=()):
    """The n-qubit unitary of gate `name` on `qubits` with extra `controls`."""
    if name in SINGLE:
        op = product(n, {qubits[0]: SINGLE[name](*params)})
    elif name == "CNOT":
        op = product(n, {qubits[0]: P0}) + product(n, {qubits[0]: P1, qubits[1]: PX})
    elif name == "CZ":
        op = product(n, {qubits[0]: P0}) + product(n, {qubits[0]: P1, qubits[1]: PZ})
    elif name == "CR":
        op = product(n, {qubits[0]: P0}) + product(n, {qubits[0]: P1, qubits[1]: u1(params[0])})
    elif name == "SWAP":
        a, b = qubits
        op = sum(product(n, {a: p, b: p}) for p in (I2, PX, PY, PZ)) / 2
    elif name == "TOFFOLI":
        a, b, t = qubits
        both = product(n, {a: P1, b: P1})
        op = np.eye(2**n) - both + product(n, {a: P1, b: P1, t: PX})
    else:
        raise KeyError(name)
    if controls:
        on = product(n, {c: P1 for c in controls})
        op = np.eye(2**n) - on + on @ op
    return op


def operator_of(gate, n):
    """The n-qubit unitary of a QGate, from its reported name, qubits, params and controls."""
    return gate_operator(n, gate.name, gate.qubits, gate.params, gate.controls)


def circuit_operator(gates, n):
    op = np.eye(2**n, dtype=complex)
    for g in gates:
        op = operator_of(g, n) @ op
    return op


def engine_unitary(circuit, n):
    """The unitary the engine applies for `circuit` on n qubits, one column per basis state."""
    from velmora3.quantum_info import StateVector

    columns = []
    for k in range(2**n):
        prep = core.QCircuit()
        for q in range(n):
            if (k >> q) & 1:
                prep << core.X(q)
        columns.append(StateVector(n).evolve(prep << circuit).ndarray())
    return np.array(columns).T


def random_gate(rng, n, max_controls=2):
    """A random gate of any kind on n qubits, sometimes with extra controls."""
    names = [k for k, (_, arity, _) in GATE_KINDS.items() if arity <= n]
    name = names[rng.integers(len(names))]
    factory, arity, n_params = GATE_KINDS[name]
    order = rng.permutation(n)
    qubits = [int(q) for q in order[:arity]]
    params = list(rng.uniform(-3 * np.pi, 3 * np.pi, n_params))
    gate = factory(*qubits, *params)
    spare = [int(q) for q in order[arity:]]
    n_controls = int(rng.integers(0, min(max_controls, len(spare)) + 1)) if rng.random() < 0.3 else 0
    if n_controls:
        gate = gate.control(spare[:n_controls])
    return gate


def apply_gate(state, gate):
    """`state` (qubit 0 least significant) after `gate`, by a tensor contraction
    of the gate's small dense operator: cheap enough for states of 20 qubits."""
    n = int(np.log2(state.size))
    arity = len(gate.qubits)
    touched = list(gate.qubits) + list(gate.controls)
    k = len(touched)
    local = gate_operator(k, gate.name, list(range(arity)), gate.params, list(range(arity, k)))
    # Tensor axis a of the state is qubit n-1-a; operator axes run from local qubit k-1 down to 0.
    axes = [n - 1 - touched[j] for j in reversed(range(k))]
    out = np.tensordot(local.reshape([2] * (2 * k)), state.reshape([2] * n), axes=(list(range(k, 2 * k)), axes))
    return np.moveaxis(out, list(range(k)), axes).reshape(-1)
