"""The feature-map circuit (_build_circuit) and the sampled run (_run_circuit) of velmora_alg.QSVM.halvix."""
import math

import numpy as np
import pytest

import velmora3.core as core
import velmora_alg.plugin as plugin
from velmora3.core import CPUQVM, QProg
from velmora_alg.QSVM import halvix
from velmora_alg.QSVM.halvix import _build_circuit, _run_circuit

PI = np.pi


def pair(v, factor):
    return factor * (PI - v[0]) * (PI - v[1])


def table(x, y):
    """The 26 gates of the two-qubit circuit, as (name, qubits, angles)."""
    return [
        ("U2", [0], [0.0, PI]), ("U1", [0], [2.0 * x[0]]), ("U2", [1], [0.0, PI]), ("U1", [1], [2.0 * x[1]]),
        ("CNOT", [0, 1], []), ("U1", [1], [pair(x, 2.0)]), ("CNOT", [0, 1], []),
        ("U2", [0], [0.0, PI]), ("U1", [0], [2.0 * x[0]]), ("U2", [1], [0.0, PI]), ("U1", [1], [2.0 * x[1]]),
        ("CNOT", [0, 1], []), ("U1", [1], [pair(x, 2.0)]),
        ("U1", [1], [pair(y, -2.0)]), ("CNOT", [0, 1], []),
        ("U1", [0], [-2.0 * y[0]]), ("U2", [0], [0.0, PI]), ("U1", [1], [-2.0 * y[1]]), ("U2", [1], [0.0, PI]),
        ("CNOT", [0, 1], []), ("U1", [1], [pair(y, -2.0)]), ("CNOT", [0, 1], []),
        ("U1", [0], [-2.0 * y[0]]), ("U2", [0], [0.0, PI]), ("U1", [1], [-2.0 * y[1]]), ("U2", [1], [0.0, PI]),
    ]


def described(circuit):
    return [(g.name, g.qubits, g.params) for g in circuit.gates()]


def exact_all_zero_probability(n, x, y):
    prog = QProg(n) << _build_circuit(list(range(n)), n, x, y)
    qvm = CPUQVM()
    qvm.run(prog, 1)
    return qvm.result().get_prob_list(list(range(n)))[0]


# --- module load ------------------------------------------------------------------

def test_module_body_binds_its_imports_and_the_toolkit():
    assert halvix.np is np
    for name in ["CPUQVM", "QCircuit", "QProg", "CNOT", "U1", "U2", "measure"]:
        assert getattr(halvix, name) is getattr(core, name)
    for name in ["hadamard_circuit", "apply_QGate", "QFT", "parse_quantum_result_dict"]:
        assert getattr(halvix, name) is getattr(plugin, name)


# --- the gate list --------------------------------------------------------------------

@pytest.mark.parametrize("x, y", [
    ([0.3, 1.7], [2.9, -0.4]),
    (np.array([0.123456789, 5.5]), np.array([1e-9, 3.0])),
    ([0, 1], [2, 3]),                     # ints: the arithmetic makes floats
])
def test_two_qubits_give_the_26_gates_of_the_table(x, y):
    assert described(_build_circuit([0, 1], 2, x, y)) == table(x, y)


def test_three_qubits_add_only_encoding_gates_on_the_third():
    x, y = [0.2, 0.9, 1.3], [2.2, 0.1, 0.7]
    gates = described(_build_circuit([0, 1, 2], 3, x, y))
    assert len(gates) == 34 == 8 * 3 + 10
    on_two = [g for g in gates if 2 in g[1]]
    assert [g[0] for g in on_two] == ["U2", "U1", "U2", "U1", "U1", "U2", "U1", "U2"]
    assert [g[2] for g in on_two if g[0] == "U1"] == [[2.0 * 1.3], [2.0 * 1.3], [-2.0 * 0.7], [-2.0 * 0.7]]
    # Without qubit 2 the rest is the two-qubit table.
    assert [g for g in gates if 2 not in g[1]] == table(x, y)


def test_features_past_the_last_qubit_are_not_read():
    class Guarded(list):
        def __getitem__(self, i):
            assert i < 2, f"feature {i} was read"
            return list.__getitem__(self, i)

    c = _build_circuit([0, 1], 2, Guarded([0.1, 0.2, object()]), Guarded([0.3, 0.4, "ignored"]))
    assert described(c) == table([0.1, 0.2], [0.3, 0.4])


def test_gates_go_on_the_qubits_of_qlist():
    gates = described(_build_circuit([4, 1, 6], 3, [0.1] * 3, [0.2] * 3))
    assert gates[0][:2] == ("U2", [4])
    assert ("CNOT", [4, 1], []) in gates
    assert {tuple(g[1]) for g in gates} == {(4,), (1,), (6,), (4, 1)}


def test_circuit_is_the_feature_map_then_its_inverse():
    x = [0.7, 2.1, 0.4]
    assert exact_all_zero_probability(3, x, x) == pytest.approx(1.0, abs=1e-12)
    # and a numpy row gives the same circuit as a list of the same floats
    assert described(_build_circuit([0, 1, 2], 3, np.array(x), np.array(x))) == described(
        _build_circuit([0, 1, 2], 3, x, x))


# --- errors of the build ----------------------------------------------------------------

@pytest.mark.parametrize("args, error, text", [
    (([0, 1], 2, [0.1], [0.2, 0.3]), IndexError, "list index out of range"),
    (([0, 1], 2, np.array([0.1]), [0.2, 0.3]), IndexError, "index 1 is out of bounds for axis 0 with size 1"),
    (([0, 1], 2, [0.1, 0.2], [0.2]), IndexError, "list index out of range"),
    (([0], 1, [0.1, 0.2], [0.2, 0.3]), IndexError, "list index out of range"),     # the first CNOT needs q[1]
    (([0, 1], 2.0, [0.1, 0.2], [0.2, 0.3]), TypeError, "'float' object cannot be interpreted as an integer"),
    (([0, 1], 2, [0.1, "a"], [0.2, 0.3]), TypeError, "can't multiply sequence by non-int of type 'float'"),
    (([0, 1], 2, [0.1, 1j], [0.2, 0.3]), TypeError, "an angle must be a real number, not complex"),
    (([0, 0], 2, [0.1, 0.2], [0.2, 0.3]), ValueError, "CNOT acts on qubit 0 twice"),
    (([0, -1], 2, [0.1, 0.2], [0.2, 0.3]), ValueError, "qubit index must be non-negative, got -1"),
])
def test_build_errors(args, error, text):
    with pytest.raises(error) as info:
        _build_circuit(*args)
    assert str(info.value) == text


def test_endless_sequences_are_refused_not_built():
    endless = range(2 ** 40)
    with pytest.raises(ValueError, match="too large to build"):
        _build_circuit(endless, 2 ** 40, endless, endless)


def test_negative_count_builds_only_the_entanglers():
    assert [g[0] for g in described(_build_circuit([0, 1], -3, [0.1, 0.2], [0.3, 0.4]))] == \
        ["CNOT", "U1", "CNOT", "CNOT", "U1", "U1", "CNOT", "CNOT", "U1", "CNOT"]


# --- the run ----------------------------------------------------------------------------

@pytest.mark.parametrize("n, x", [(2, [0.4, 1.9]), (3, [0.4, 1.9, 2.5]), (5, [1.0, 0.2, 0.3, 3.0, 2.2])])
def test_equal_samples_give_the_all_zero_string_in_every_shot(n, x):
    assert _run_circuit(n, x, list(x)) == {"0" * n: 1024}


@pytest.mark.parametrize("n", [2, 3, 4])
def test_counts_have_n_character_keys_and_1024_shots(n):
    rng = np.random.default_rng(n)
    counts = _run_circuit(n, rng.uniform(0, PI, n), rng.uniform(0, PI, n))
    assert len(counts) > 1
    assert all(len(k) == n and set(k) <= {"0", "1"} for k in counts)
    assert sum(counts.values()) == 1024
    assert all(type(v) is int and v > 0 for v in counts.values())


def test_counts_follow_the_all_zero_probability():
    x, y = [0.3, 1.1, 2.0], [0.5, 0.9, 1.7]
    p = exact_all_zero_probability(3, x, y)
    runs = [_run_circuit(3, x, y).get("000", 0) for _ in range(300)]
    assert np.mean(runs) == pytest.approx(1024 * p, abs=5 * math.sqrt(1024 * p * (1 - p) / 300))


def test_run_is_reproducible_with_the_framework_seed():
    core.seed(11)
    a = _run_circuit(2, [0.3, 0.8], [1.2, 0.1])
    core.seed(11)
    assert _run_circuit(2, [0.3, 0.8], [1.2, 0.1]) == a


def test_a_run_without_the_all_zero_outcome_lists_no_all_zero_key():
    counts = _run_circuit(2, [0.885, 1.688], [2.285897, 1.5133])   # overlap about 1e-14
    assert "00" not in counts and sum(counts.values()) == 1024


@pytest.mark.parametrize("n_qbits, weights, error, text", [
    (2.0, [0.1, 0.2], TypeError, "number of qubits must be an integer, not float"),
    (-1, [0.1, 0.2], ValueError, "number of qubits must be non-negative, got -1"),
    (1, [0.1, 0.2], IndexError, "list index out of range"),
    (3, [0.1, 0.2], IndexError, "list index out of range"),
    (2, [0.1, math.nan], ValueError,
     "cannot draw shots: the final state's probabilities are not finite (a NaN or infinite angle?)"),
])
def test_run_errors(n_qbits, weights, error, text):
    with pytest.raises(error) as info:
        _run_circuit(n_qbits, weights, [0.3, 0.4, 0.5])
    assert str(info.value) == text


def test_run_refuses_a_state_too_large_after_building_it():
    row = [0.1] * 70
    with pytest.raises(ValueError, match="a state of 70 qubits"):
        _run_circuit(70, row, row)
    # a short row fails while the circuit is built, before any state is made
    with pytest.raises(IndexError):
        _run_circuit(70, row[:5], row)


def test_functions_bind_arguments_like_python_functions():
    c = _build_circuit(qlist=[0, 1], n_qbits=2, weights_x=[0.1, 0.2], weights_y=[0.1, 0.2])
    assert len(c.gates()) == 26
    assert _run_circuit(weights_y=[0.5, 0.5], weights_x=[0.5, 0.5], n_qbits=2) == {"00": 1024}
    with pytest.raises(TypeError, match="missing 1 required positional argument: 'weights_y'"):
        _run_circuit(2, [0.1, 0.2])
    for f in (_build_circuit, _run_circuit):
        assert f.__doc__ and "Example" in f.__doc__
