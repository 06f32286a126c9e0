"""An independent numpy model of Wendix's encoding: the seven gates as
matrices, qubit 0 the least significant bit of a state index."""
import numpy as np

_H = np.array([[1, 1], [1, -1]], dtype=complex) / np.sqrt(2)
_CZ = np.diag([1, 1, 1, -1]).astype(complex)


def _ry(theta):
    c, s = np.cos(theta / 2), np.sin(theta / 2)
    return np.array([[c, -s], [s, c]], dtype=complex)


def _rx(theta):
    c, s = np.cos(theta / 2), np.sin(theta / 2)
    return np.array([[c, -1j * s], [-1j * s, c]])


def on_pair(u1, u0):
    """u0 on qubit 0 and u1 on qubit 1."""
    return np.kron(u1, u0)


def encoded(a, b):
    """H(0) H(1) RY(0, a) RY(1, b) CZ(0, 1) RX(0, b) RX(1, a) on |00>."""
    psi = np.zeros(4, dtype=complex)
    psi[0] = 1
    for u in (on_pair(_H, _H), on_pair(_ry(b), _ry(a)), _CZ, on_pair(_rx(a), _rx(b))):
        psi = u @ psi
    return psi


def fidelity(x, y):
    return abs(np.vdot(encoded(*y[:2]), encoded(*x[:2]))) ** 2


def kernel(X, Y):
    return np.array([[fidelity(x, y) for y in Y] for x in X]).reshape(len(X), len(Y))
