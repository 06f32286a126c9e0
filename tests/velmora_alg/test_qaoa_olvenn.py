"""Dicke and W state preparation of velmora_alg.QAOA.olvenn."""
import doctest
import inspect
import itertools
import math

import numpy as np
import pytest

from velmora3.core import QCircuit, X
from velmora3.quantum_info import StateVector
from velmora_alg.QAOA import olvenn
from velmora_alg.QAOA.olvenn import linear_w_state, prepare_dicke_state


def dicke_vector(n_total, qubits, k):
    """The Dicke state of the listed qubits (the others 0) as amplitudes."""
    out = np.zeros(2**n_total, dtype=complex)
    amp = 1 / math.sqrt(math.comb(len(qubits), k))
    for ones in itertools.combinations(qubits, k):
        out[sum(1 << q for q in ones)] = amp
    return out


def state(circuit, n):
    return StateVector(n).evolve(circuit).ndarray()


def test_signatures_and_help():
    assert str(inspect.signature(prepare_dicke_state)) == "(q_list, k, compress=True)"
    assert str(inspect.signature(linear_w_state)) == "(q_list, compress=True)"
    for f in (prepare_dicke_state, linear_w_state):
        doc = f.__doc__
        assert doc.startswith(f.__name__ + "(") and "compress" in doc and "Example" in doc and "Raises" in doc


@pytest.mark.parametrize("compress", [True, False])
@pytest.mark.parametrize("n", range(1, 9))
def test_dicke_states_exact_for_every_k(n, compress):
    # A shuffled list: the state is symmetric, so the order must not matter.
    qubits = list(np.random.permutation(n))
    for k in range(n + 1):
        circuit = prepare_dicke_state(qubits, k, compress)
        assert type(circuit) is QCircuit
        amps = state(circuit, n)
        np.testing.assert_allclose(amps, dicke_vector(n, range(n), k), atol=1e-12)
        nonzero = amps[np.abs(amps) > 1e-12]
        assert np.all(nonzero.real > 0) and np.allclose(nonzero.imag, 0, atol=1e-15)


@pytest.mark.parametrize("compress", [True, False])
@pytest.mark.parametrize("n", range(1, 9))
def test_w_states_exact(n, compress):
    circuit = linear_w_state(list(range(n)), compress)
    np.testing.assert_allclose(state(circuit, n), dicke_vector(n, range(n), 1), atol=1e-12)
    # Linear: 2n - 1 gates compressed, 3n - 2 in full.
    assert len(circuit) == (2 * n - 1 if compress else 3 * n - 2)


def test_only_the_listed_qubits_are_touched():
    qubits = [4, 1, 6]
    circuit = prepare_dicke_state(qubits, 2)
    assert {q for g in circuit.gates() for q in g.qubits + g.controls} <= set(qubits)
    np.testing.assert_allclose(state(circuit, 7), dicke_vector(7, qubits, 2), atol=1e-12)


@pytest.mark.parametrize("n", range(1, 9))
def test_gate_counts(n):
    for k in range(n + 1):
        full = len(prepare_dicke_state(list(range(n)), k, False))
        # k X gates, three gates per rotation, min(k, m - 1) rotations in block m.
        assert full == k + 3 * sum(min(k, m - 1) for m in range(2, n + 1))
        assert full <= k + 3 * k * n
        assert len(prepare_dicke_state(list(range(n)), k, True)) <= full
    assert len(prepare_dicke_state(list(range(n)), 0)) == 0
    assert [g.name for g in prepare_dicke_state(list(range(n)), n).gates()] == ["X"] * n


@pytest.mark.parametrize("n", range(2, 7))
def test_full_construction_maps_every_lower_weight_input(n):
    # Without the X layer the full circuit is U_{n,k}: |0..01..1> of weight
    # w <= k goes to the Dicke state of weight w.
    for k in range(1, n + 1):
        gates = prepare_dicke_state(list(range(n)), k, False).gates()[k:]
        for w in range(k + 1):
            c = QCircuit()
            for q in range(n - w, n):
                c << X(q)
            for g in gates:
                c << g
            np.testing.assert_allclose(state(c, n), dicke_vector(n, range(n), w), atol=1e-12)


def test_compress_is_read_by_truth_value():
    assert len(prepare_dicke_state([0, 1, 2], 1, 0)) == len(prepare_dicke_state([0, 1, 2], 1, False))
    assert len(linear_w_state((0, 1, 2), [1])) == len(linear_w_state([0, 1, 2]))


def test_other_sequences_and_integer_kinds():
    ref = state(prepare_dicke_state([0, 1, 2, 3], 2), 4)
    for q_list in [(0, 1, 2, 3), np.arange(4), range(4)]:
        np.testing.assert_allclose(state(prepare_dicke_state(q_list, np.int64(2)), 4), ref, atol=1e-12)
    np.testing.assert_allclose(state(prepare_dicke_state([0, 1], True), 2), dicke_vector(2, [0, 1], 1))


@pytest.mark.parametrize("args, error, text", [
    (([], 0), ValueError, "q_list must list at least one qubit"),
    (([0, 1], -1), ValueError, "k must be at least 0, got -1"),
    (([0, 1], 3), ValueError, "k must be at most the number of qubits 2, got 3"),
    (([0, 1], 2**80), ValueError, "k must be at most the number of qubits 2"),
    (([0, 1, 0], 1), ValueError, "q_list lists qubit 0 more than once"),
    (([0, 1], 1.0), TypeError, "k must be an integer, not float"),
    (([0, 1], None), TypeError, "k must be an integer, not NoneType"),
    (("01", 1), TypeError, "q_list must be a sequence of qubit indices, not str"),
    ((3, 1), TypeError, "q_list must be a sequence of qubit indices, not int"),
    (([0, 1.5], 1), TypeError, "must be an integer"),
    (([0, -1], 1), ValueError, "must be non-negative"),
])
def test_errors(args, error, text):
    with pytest.raises(error, match=text.replace("(", r"\(")):
        prepare_dicke_state(*args)


def test_w_state_errors():
    with pytest.raises(ValueError, match="at least one qubit"):
        linear_w_state([])
    with pytest.raises(ValueError, match="more than once"):
        linear_w_state([2, 2])


def test_sizes_are_refused_before_allocating():
    with pytest.raises(ValueError, match="positions"):
        linear_w_state(range(2**40))
    with pytest.raises(ValueError, match="gates"):
        prepare_dicke_state(range(3000), 1500)


def test_help_text_examples_run():
    result = doctest.testmod(olvenn, optionflags=doctest.NORMALIZE_WHITESPACE)
    assert result.attempted >= 5 and result.failed == 0


@pytest.mark.parametrize("name", ["prepare_dicke_state", "linear_w_state"])
def test_help_text_sections(name):
    doc = getattr(olvenn, name).__doc__
    for section in ("Parameters:", "Returns:", "Raises", "Example:"):
        assert section in doc
