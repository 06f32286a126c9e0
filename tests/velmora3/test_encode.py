"""Encode.amplitude_encode prepares the given vector exactly, phase included."""

import numpy as np
import pytest

from velmora3.core import CPUQVM, Encode, QCircuit, QProg
from velmora3.quantum_info import StateVector


def expected_state(qubits, v, n):
    """sum_k v[k] |k> on n qubits, bit b of k on qubits[b], every other qubit 0."""
    out = np.zeros(2**n, dtype=complex)
    for k, a in enumerate(v):
        out[sum(((k >> b) & 1) << q for b, q in enumerate(qubits))] = a
    return out


def encoded(qubits, v):
    enc = Encode()
    assert enc.amplitude_encode(qubits, v) is None
    circuit = enc.get_circuit()
    assert isinstance(circuit, QCircuit)
    return circuit


def random_vector(rng, dim, kind):
    v = rng.normal(size=dim)
    if kind == "complex":
        v = v + 1j * rng.normal(size=dim)
    elif kind == "sparse":
        v[rng.random(dim) < 0.6] = 0
        v[rng.integers(dim)] = -1.5   # never all zero
    return v / np.linalg.norm(v)


QUBIT_LISTS = [[0], [0, 1], [1, 0], [0, 1, 2], [4, 1, 3], [2, 0, 3, 1], [0, 1, 2, 3, 4], [5, 0, 2, 4, 1]]


@pytest.mark.parametrize("qubits", QUBIT_LISTS, ids=str)
@pytest.mark.parametrize("kind", ["real", "complex", "sparse"])
def test_random_vectors_exact(qubits, kind):
    rng = np.random.default_rng(len(qubits) * 10 + sum(qubits))
    n = max(qubits) + 1
    for _ in range(3):
        v = random_vector(rng, 2 ** len(qubits), kind)
        amps = StateVector(n).evolve(encoded(qubits, v)).ndarray()
        np.testing.assert_allclose(amps, expected_state(qubits, v, n), rtol=0, atol=1e-10)


@pytest.mark.parametrize(
    "v",
    [
        [1, 0],
        [0, 1],
        [-1, 0],
        [0, 1j],
        [0, 0, 0, -1j],
        [0.6, -0.8j, 0, 0],
        [0.5, 0.5, 0.5, -0.5],
        [-0.5, -0.5, -0.5, -0.5],
        [np.exp(0.3j) / 2, np.exp(2.5j) / 2, np.exp(-3.1j) / 2, -1 / 2],
        [0, 0, 0, 0, 0, 0, 0, 1],
        [2**-0.5, 0, 0, 0, 0, 0, 0, -(2**-0.5)],
    ],
    ids=repr,
)
def test_particular_vectors_exact(v):
    k = int(np.log2(len(v)))
    qubits = list(range(k))[::-1]
    amps = StateVector(k).evolve(encoded(qubits, v)).ndarray()
    np.testing.assert_allclose(amps, expected_state(qubits, v, k), rtol=0, atol=1e-12)


@pytest.mark.parametrize(
    "make", [list, tuple, np.array, lambda v: np.array(v, dtype=np.complex64)], ids=["list", "tuple", "array", "complex64"]
)
def test_sequence_types(make):
    v = [0.5, -0.5, 0.5j, 0.5]   # exact in single precision too
    amps = StateVector(2).evolve(encoded((0, 1), make(v))).ndarray()
    np.testing.assert_allclose(amps, v, atol=1e-12)


def test_norm_tolerance():
    encoded([0], [1 + 5e-9, 0])
    with pytest.raises(ValueError):
        encoded([0], [1 + 1e-6, 0])


def test_encoded_circuit_in_program():
    v = random_vector(np.random.default_rng(1), 8, "complex")
    qvm = CPUQVM()
    qvm.run(QProg(4) << encoded([3, 1, 0], v), 1)
    np.testing.assert_allclose(qvm.result().get_prob_list([3, 1, 0]), np.abs(v) ** 2, atol=1e-12)


def test_encode_then_dagger_returns_to_zero():
    v = random_vector(np.random.default_rng(2), 16, "complex")
    c = encoded([0, 1, 2, 3], v)
    amps = StateVector(4).evolve(QCircuit() << c << c.dagger()).ndarray()
    np.testing.assert_allclose(amps, np.eye(16)[0], atol=1e-10)


def test_get_circuit_before_encoding_is_empty_and_last_encoding_wins():
    enc = Encode()
    assert len(enc.get_circuit()) == 0
    enc.amplitude_encode([0], [0, 1])
    enc.amplitude_encode([0], [1, 0])
    np.testing.assert_allclose(StateVector(1).evolve(enc.get_circuit()).ndarray(), [1, 0], atol=1e-12)


@pytest.mark.parametrize(
    "qubits, v",
    [
        ([0, 1], [1, 0, 0]),
        ([0, 1], [1, 0, 0, 0, 0]),
        ([0], [1]),
        ([0, 1], [0.5, 0.5, 0.5, 0.5 + 1e-6]),
        ([0, 1], [0, 0, 0, 0]),
        ([0], [0.5, 0.5]),
        ([0], [np.nan, 0]),
        ([0, 0], [1, 0, 0, 0]),
        ([0], [[1, 0]]),
    ],
    ids=["short", "long", "one-amp", "norm", "zero", "half-norm", "nan", "repeated-qubit", "2d"],
)
def test_bad_vectors(qubits, v):
    with pytest.raises(ValueError):
        Encode().amplitude_encode(qubits, v)


@pytest.mark.parametrize("qubits, v", [([0], ["a", "b"]), ([0.5], [1, 0]), ([-1], [1, 0]), (None, [1, 0])])
def test_bad_arguments(qubits, v):
    with pytest.raises((TypeError, ValueError)):
        Encode().amplitude_encode(qubits, v)
