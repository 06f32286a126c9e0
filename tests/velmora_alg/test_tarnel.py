"""velmora_alg.Tarnel.Tarnel: the module body, the holder and data preparation,
and the principal component pipeline tarnel."""
import doctest
import inspect
import math
import sys
import types

import numpy as np
import pytest

import velmora3.core as core
import velmora_alg.plugin as plugin
from velmora3.core import CPUQVM, I, QCircuit, QProg
from velmora_alg import Tarnel as package
from velmora_alg.Tarnel import Tarnel as module
from velmora_alg.Tarnel.Tarnel import (
    _QMachine,
    _cnot_cir,
    _init_cir,
    _measure_cir,
    _phase_estimation_cir,
    _phase_estimation_reverse_cir,
    _preprocessing,
    _transition_cir,
    _transition_reverse_cir,
    tarnel,
)

HELP_EXAMPLE = np.array([[-1, 2], [-2, -1], [-1, -2], [1, 3], [2, 1], [3, 2]])
EQUAL_EIGENVALUES = np.array([[1, 0], [-1, 0], [0, 1], [0, -1]])
FRAMEWORK = ["CPUQVM", "QCircuit", "QProg", "TOFFOLI", "SWAP", "CNOT", "U1", "U3", "CR", "I", "H", "X", "Y",
             "measure"]
DEFINITIONS = ["_QMachine", "_init_cir", "_phase_estimation_cir", "_transition_cir", "_cnot_cir",
               "_transition_reverse_cir", "_phase_estimation_reverse_cir", "_measure_cir", "_preprocessing",
               "tarnel"]


# --- module body ------------------------------------------------------------------

def test_namespace_in_load_order():
    names = [k for k in vars(module) if not k.startswith("__")]
    assert names[:17] == FRAMEWORK + ["np", "math", "sys"]
    assert names[-10:] == DEFINITIONS
    for name in FRAMEWORK:
        assert getattr(module, name) is getattr(core, name)
    assert module.np is np and module.math is math and module.sys is sys


def test_star_import_of_the_toolkit():
    public = [k for k in vars(plugin) if not k.startswith("_")]
    for name in public:
        assert getattr(module, name) is getattr(plugin, name)


def test_subpackage_reexports_tarnel_only():
    assert package.tarnel is module.tarnel
    assert not any(hasattr(package, name) for name in DEFINITIONS[:-1])


@pytest.mark.parametrize("fn, signature", [
    (tarnel, "(sample_A, k)"),
    (_init_cir, "(qm, state_vector, n=2)"),
    (_measure_cir, "(prog, q_list, c_list)"),
    (_preprocessing, "(x)"),
    (_phase_estimation_cir, "(q_list, m, tao, n=2)"),
    (_phase_estimation_reverse_cir, "(q_list, m, tao, n=2)"),
    (_transition_cir, "(q_list, n=2)"),
    (_cnot_cir, "(q_list)"),
    (_transition_reverse_cir, "(q_list, n=2)"),
    (_QMachine, "(q_bit_count, c_bit_count)"),
])
def test_signatures_and_help_texts(fn, signature):
    assert str(inspect.signature(fn)) == signature
    doc = fn.__doc__
    name = fn.__name__
    assert doc.startswith(f"{name}{signature}")
    for section in ["Example:"]:
        assert section in doc


def test_help_texts_state_the_mended_faults():
    doc = tarnel.__doc__
    assert '"The K Error!"' in doc and "rather than printed" in doc
    assert "four features" in doc and "k == 2" in doc and "centred data" in doc
    assert "ascending" in doc and "00001 and 01001" in doc


def test_help_examples_run():
    result = doctest.testmod(module, optionflags=doctest.NORMALIZE_WHITESPACE)
    assert result.attempted >= 15 and result.failed == 0


# --- _QMachine ------------------------------------------------------------------------

def test_holder_is_a_plain_class():
    assert _QMachine.__bases__ == (object,)
    assert _QMachine.__module__ == "velmora_alg.Tarnel.Tarnel" and _QMachine.__qualname__ == "_QMachine"
    qm = _QMachine(5, 5)
    assert type(qm.machine) is CPUQVM
    assert type(qm.q_list) is list and qm.q_list == [0, 1, 2, 3, 4]
    assert vars(qm).keys() == {"machine", "q_list"}
    qm.q_list.append(9)
    assert _QMachine(q_bit_count=5, c_bit_count=None).q_list == [0, 1, 2, 3, 4]


@pytest.mark.parametrize("c_bit_count", [0, 8, None, "anything"])
def test_holder_ignores_the_classical_bit_count(c_bit_count):
    assert _QMachine(8, c_bit_count).q_list == list(range(8))


def test_holder_refusals():
    with pytest.raises(TypeError):
        _QMachine(2.0, 2)
    with pytest.raises(ValueError, match="non-negative"):
        _QMachine(-1, 2)
    with pytest.raises(ValueError, match="too large"):
        _QMachine(2**40, 2)
    # Counts the framework accepts but no state of this machine could hold.
    for count in [200, 2**30 - 1]:
        with pytest.raises(ValueError, match="memory"):
            _QMachine(count, 0)
    with pytest.raises(TypeError, match="missing 1 required positional argument: 'c_bit_count'"):
        _QMachine(5)
    assert _QMachine(0, 0).q_list == []
    assert _QMachine(np.int64(3), 0).q_list == [0, 1, 2]


# --- _init_cir and _measure_cir ------------------------------------------------------

class RecordingMachine:
    def __init__(self):
        self.calls = []

    def run(self, prog, shots):
        self.calls.append((prog, shots))
        return "run's value"


def test_preliminary_run_runs_an_identity_on_the_first_qubit():
    qm = types.SimpleNamespace(q_list=[6, 2], machine=RecordingMachine())
    assert _init_cir(qm, None) == "run's value"
    (prog, shots), = qm.machine.calls
    assert type(prog) is QProg and shots == 1000
    assert [(g.name, g.qubits) for g in prog.gates()] == [("I", [6])] and prog.measurements() == []

    real = _QMachine(5, 5)
    assert _init_cir(real, "not read", n="not read") is None
    assert real.machine.result().get_prob_dict([0]) == {"0": 1.0, "1": 0.0}


def test_preliminary_run_errors():
    with pytest.raises(AttributeError):
        _init_cir(object(), None)
    with pytest.raises(IndexError):
        _init_cir(types.SimpleNamespace(q_list=[], machine=RecordingMachine()), None)
    with pytest.raises(ValueError):
        _init_cir(types.SimpleNamespace(q_list=[-1], machine=RecordingMachine()), None)
    with pytest.raises(AttributeError):
        _init_cir(types.SimpleNamespace(q_list=[0]), None)


def test_measurement_program():
    prog = _measure_cir("not read", [0, 1], [0, 1])
    assert type(prog) is QProg and prog.measurements() == [(0, 0), (1, 1)] and prog.gates() == []
    assert _measure_cir(None, [3, 0, 4], [0, 1, 2]).measurements() == [(3, 0), (0, 1), (4, 2)]
    with pytest.raises(ValueError):
        _measure_cir(None, [0, 1], [0])
    with pytest.raises(ValueError):
        _measure_cir(None, [-1], [0])
    with pytest.raises(TypeError):
        _measure_cir(None, [0, 1], 0)


# --- _preprocessing --------------------------------------------------------------------

def test_preprocessing_of_the_help_example():
    norm_x, A = _preprocessing(HELP_EXAMPLE)
    np.testing.assert_allclose(HELP_EXAMPLE - norm_x, np.tile([1 / 3, 5 / 6], (6, 1)), rtol=1e-15)
    np.testing.assert_allclose(A, [[58 / 3, 34 / 3], [34 / 3, 113 / 6]], rtol=1e-14)
    assert A.dtype == norm_x.dtype == np.float64
    np.testing.assert_array_equal(A, A.T)


def test_preprocessing_matches_numpy_column_means_exactly():
    x = np.random.default_rng(3).normal(size=(37, 3)) * 1e3
    norm_x, A = _preprocessing(x)
    mean = np.array([np.mean(x[:, i]) for i in range(3)])
    np.testing.assert_array_equal(norm_x, x - mean)
    np.testing.assert_array_equal(A, np.dot((x - mean).T, x - mean))


def test_preprocessing_edge_cases():
    norm_x, A = _preprocessing(np.array([[4, -7, 2]]))
    np.testing.assert_array_equal(norm_x, [[0.0, 0.0, 0.0]])
    np.testing.assert_array_equal(A, np.zeros((3, 3)))
    with pytest.raises(ValueError, match=r"not enough values to unpack \(expected 2, got 1\)"):
        _preprocessing(np.array([1.0, 2.0]))
    with pytest.raises(ValueError, match=r"too many values to unpack \(expected 2\)"):
        _preprocessing(np.zeros((2, 2, 2)))
    with pytest.raises(AttributeError):
        _preprocessing([[1, 2], [3, 4]])
    with pytest.raises(TypeError, match="cannot unpack non-iterable int object"):
        _preprocessing(types.SimpleNamespace(shape=5))


# --- tarnel ------------------------------------------------------------------------------

def reference(sample, k, seed):
    """The pipeline put together from the module's own builders and the
    framework's Python objects: (projection, probability dictionary)."""
    norm_x, A = _preprocessing(sample)
    lam = np.linalg.eig(A)[0]
    tao = min(lam) - 1 if k == 2 else np.sum(lam) / 2
    qm = _QMachine(5, 5)
    q = qm.q_list
    cir = (QCircuit() << _phase_estimation_cir(q, lam, tao, 2) << _transition_cir(q, 2) << _cnot_cir(q)
           << _transition_reverse_cir(q, 2) << _phase_estimation_reverse_cir(q, lam, tao, 2))
    prog = QProg() << cir << _measure_cir(None, q, q)
    core.seed(seed)
    qm.machine.run(prog, 8192)
    result = qm.machine.result().get_prob_dict(q)
    a = [float("%.4f" % p) for key, p in result.items() if int(key[-1]) == 1]
    total = np.sum(np.array(a))
    shares = [np.sqrt(x / total) for x in a]
    direction = np.array([np.sqrt(shares[0]), np.sqrt(shares[-1])]).reshape(1, 2)
    return np.dot(norm_x, direction.T), result


def test_equal_eigenvalues_give_an_exact_result():
    for seed in [1, 2, 3]:
        core.seed(seed)
        out = tarnel(EQUAL_EIGENVALUES, 1)
        assert out.shape == (4, 1) and out.dtype == np.float64
        np.testing.assert_array_equal(out, [[1.0], [-1.0], [1.0], [-1.0]])
    _, result = reference(EQUAL_EIGENVALUES, 1, 1)
    assert [key for key in result if key.endswith("1")] == ["00001"]


def test_help_example_within_the_sampling_bound():
    out = tarnel(HELP_EXAMPLE, 1)
    norm_x, _ = _preprocessing(HELP_EXAMPLE)
    assert out.shape == (6, 1)
    np.testing.assert_allclose(norm_x.sum(axis=1), [-1 / 6, -25 / 6, -25 / 6, 17 / 6, 11 / 6, 23 / 6], rtol=1e-12)
    # Each component is (a_i / sum a)**0.25 with a_i ~ 0.25 drawn from 8192
    # shots: within 2% of 0.5**0.25 by a wide margin (over 6 standard deviations).
    tolerance = 0.02 * 0.5**0.25 * np.abs(norm_x).sum(axis=1)
    assert np.all(np.abs(out[:, 0] - 0.5**0.25 * norm_x.sum(axis=1)) <= tolerance)


def test_help_example_selects_the_lowest_and_highest_drawn_flagged_outcomes():
    _, result = reference(HELP_EXAMPLE, 1, 11)
    assert list(result) == sorted(result)
    assert [key for key in result if key.endswith("1")] == ["00001", "01001"]
    for key in ["00001", "01001"]:
        assert abs(result[key] - 0.25) < 0.03


@pytest.mark.parametrize("sample", [
    HELP_EXAMPLE,
    EQUAL_EIGENVALUES,
    np.random.default_rng(0).normal(size=(20, 2)),
    np.random.default_rng(1).normal(size=(9, 2)) * [1.0, 0.01],
    np.array([[1, 1], [2, 2], [3, 3.5]]),
])
def test_readout_matches_the_pipeline_built_from_python(sample):
    expected, _ = reference(sample, 1, 99)
    core.seed(99)
    np.testing.assert_array_equal(tarnel(sample, 1), expected)


@pytest.mark.parametrize("k", [1, 1.0, np.int64(1), np.float32(1), True])
def test_k_compared_by_value(k):
    core.seed(5)
    expected = tarnel(HELP_EXAMPLE, 1)
    core.seed(5)
    np.testing.assert_array_equal(tarnel(HELP_EXAMPLE, k), expected)
    core.seed(5)
    np.testing.assert_array_equal(tarnel(k=k, sample_A=HELP_EXAMPLE), expected)


@pytest.mark.parametrize("k", [2, 2.0, np.int64(2)])
def test_k_two_returns_the_centred_data(k):
    out = tarnel(HELP_EXAMPLE, k)
    np.testing.assert_array_equal(out, _preprocessing(HELP_EXAMPLE)[0])
    assert out.shape == (6, 2)


@pytest.mark.parametrize("k", [3, 0, -1, 1.5, None, "1", [1]])
def test_other_k_raises_instead_of_ending_the_interpreter(k, capsys):
    with pytest.raises(ValueError, match=r"^The K Error!$"):
        tarnel(HELP_EXAMPLE, k)
    assert capsys.readouterr().out == ""


def test_k_error_comes_after_the_data_checks():
    with pytest.raises(ValueError, match="cannot reshape"):
        tarnel(np.ones((4, 3)), 3)
    with pytest.raises(ValueError, match="not enough values"):
        tarnel(np.ones(4), 3)


def test_four_features_are_refused_up_front():
    message = "tarnel reads out a principal direction for two features only; sample_A has 4 features"
    x = np.random.default_rng(2).normal(size=(6, 4))
    for k in [1, 2, 3]:
        with pytest.raises(ValueError, match=f"^{message}$"):
            tarnel(x, k)
    x[0, 0] = np.nan     # refused before the eigen-decomposition could fail on it
    with pytest.raises(ValueError, match=f"^{message}$"):
        tarnel(x, 1)


@pytest.mark.parametrize("features", [1, 3, 5])
def test_other_feature_counts_fail_at_the_reshape(features):
    with pytest.raises(ValueError, match="cannot reshape array"):
        tarnel(np.random.default_rng(4).normal(size=(5, features)), 1)


def test_identical_samples_give_zeros():
    with np.errstate(divide="ignore", invalid="ignore"):
        out = tarnel(np.array([[2.0, -1.0]] * 3), 1)
    np.testing.assert_array_equal(out, np.zeros((3, 1)))


def test_argument_binding():
    with pytest.raises(TypeError, match=r"tarnel\(\) missing 1 required positional argument: 'k'"):
        tarnel(HELP_EXAMPLE)
    with pytest.raises(TypeError, match="unexpected keyword argument 'K'"):
        tarnel(HELP_EXAMPLE, K=1)
    with pytest.raises(AttributeError):
        tarnel([[1, 2], [3, 4]], 1)
