"""Sparse amplitude encoder velmora_alg.Pimbrel.Pimbrel.QSpare_Code."""
import inspect
import math

import numpy as np
import pytest
import scipy.fft
import sympy

import velmora3.core as core
import velmora_alg.Pimbrel as pimbrel_package
import velmora_alg.plugin as plugin
from velmora3.quantum_info import StateVector
from velmora_alg.Pimbrel import Pimbrel
from velmora_alg.Pimbrel.Pimbrel import QSpare_Code

CUT_MESSAGE = "n must > 0 and with class int"
MODE_MESSAGE = "mode only support walsh or fourier"


def raises_exactly(kind, message, call, *args, **kwargs):
    with pytest.raises(kind) as info:
        call(*args, **kwargs)
    assert type(info.value) is kind
    assert str(info.value) == message


# --- a dense reference of the encoder ---------------------------------------------

def walsh_matrix(n_qubits):
    h = np.array([[1.0, 1.0], [1.0, -1.0]]) / math.sqrt(2)
    m = np.ones((1, 1))
    for _ in range(n_qubits):
        m = np.kron(h, m)
    return m


def keep_largest(coefficients, n):
    """The n largest magnitudes, ties by lower index."""
    order = sorted(range(len(coefficients)), key=lambda k: (-abs(coefficients[k]), k))
    kept = np.zeros_like(coefficients)
    for k in order[:n]:
        kept[k] = coefficients[k]
    return kept


def reference_probabilities(p, cut, mode):
    p = np.asarray(p, dtype=float)
    p = p / p.sum()
    n_qubits = math.ceil(math.log2(len(p)))
    size = 2**n_qubits
    amp = np.sqrt(np.pad(p, (0, size - len(p))))
    if mode == "walsh":
        kept = keep_largest(walsh_matrix(n_qubits) @ amp, cut)
        state = walsh_matrix(n_qubits) @ (kept / np.linalg.norm(kept))
    else:
        kept = keep_largest(np.fft.fft(amp), cut)
        # QFT: |x> -> N^-1/2 sum_y exp(+2 pi i x y / N) |y>
        state = np.sqrt(size) * np.fft.ifft(kept / np.linalg.norm(kept))
    return np.abs(state)**2


def random_distribution(rng, length, zeros=0):
    p = rng.random(length)
    p[rng.choice(length, size=zeros, replace=False)] = 0.0
    return (p / p.sum()).tolist()


# --- module and class --------------------------------------------------------------

def test_module_body_imports():
    assert Pimbrel.np is np
    for name in ("CPUQVM", "QCircuit", "QProg", "Encode", "H"):
        assert getattr(Pimbrel, name) is getattr(core, name)
    assert Pimbrel.fft is scipy.fft.fft
    assert Pimbrel.fwht is sympy.fwht
    assert Pimbrel.QFT is plugin.QFT
    assert Pimbrel.parse_quantum_result_list is plugin.parse_quantum_result_list
    assert pimbrel_package.QSpare_Code is QSpare_Code


def test_plain_class_with_methods_in_order():
    assert QSpare_Code.__bases__ == (object,)
    assert QSpare_Code.__module__ == "velmora_alg.Pimbrel.Pimbrel" and QSpare_Code.__qualname__ == "QSpare_Code"
    own = [name for name in vars(QSpare_Code) if not name.startswith("__") or name == "__init__"]
    assert own == ["__init__", "select_top_n_complex_numbers", "Transform", "quantum_cir", "Quantum_Res"]
    assert str(inspect.signature(QSpare_Code)) == "(prob_list=None, cut_length=None, mode='walsh')"
    assert str(inspect.signature(QSpare_Code.select_top_n_complex_numbers)) == "(self, arr, n)"
    assert str(inspect.signature(QSpare_Code.quantum_cir)) == "(self, qubits)"


@pytest.mark.parametrize("obj", [QSpare_Code, QSpare_Code.__init__, QSpare_Code.select_top_n_complex_numbers,
                                 QSpare_Code.Transform, QSpare_Code.quantum_cir, QSpare_Code.Quantum_Res])
def test_help_texts(obj):
    doc = obj.__doc__
    assert doc and "Example" in doc and obj.__name__ in doc.splitlines()[0]
    if obj is not QSpare_Code:
        assert "Raises" in doc


def test_class_help_shows_the_fourier_example():
    assert "2**10" in QSpare_Code.__doc__ and "cut_length=20" in QSpare_Code.__doc__
    assert "lower index" in QSpare_Code.select_top_n_complex_numbers.__doc__


def test_arguments_bind_like_a_python_method():
    code = QSpare_Code(mode="fourier", prob_list=[0.5, 0.5])
    assert code.mode == "fourier"
    with pytest.raises(TypeError, match="unexpected keyword argument 'cut'"):
        QSpare_Code([1.0], cut=2)
    with pytest.raises(TypeError, match="missing 1 required positional argument: 'qubits'"):
        code.quantum_cir()


# --- construction ------------------------------------------------------------------

class FloatList(list):
    pass


class MyFloat(float):
    pass


@pytest.mark.parametrize("args, kind, message", [
    ((), ValueError, "prob list should be supported"),
    ((None, 2, "fourier"), ValueError, "prob list should be supported"),
    (((0.5, 0.5),), ValueError, "prob_list should be np.ndarray or list"),
    (({0.5, 0.25},), ValueError, "prob_list should be np.ndarray or list"),
    (("0.5",), ValueError, "prob_list should be np.ndarray or list"),
    ((np.float64(1.0),), ValueError, "prob_list should be np.ndarray or list"),
    (([],), ValueError, "at least one number in the prob_list "),
    ((np.array([]),), ValueError, "at least one number in the prob_list "),
    ((FloatList(),), ValueError, "at least one number in the prob_list "),
    (([1, 0],), ValueError, "elements of prob_list should be float type"),
    (([0.5, True],), ValueError, "elements of prob_list should be float type"),
    (([0.5, np.int64(0)],), ValueError, "elements of prob_list should be float type"),
    (([0.5, np.float32(0.5)],), ValueError, "elements of prob_list should be float type"),
    ((np.array([0.5, 0.5], dtype=np.float32),), ValueError, "elements of prob_list should be float type"),
    ((np.array([1, 0]),), ValueError, "elements of prob_list should be float type"),
    ((np.array([[0.5], [0.5]]),), ValueError, "elements of prob_list should be float type"),
    (([[0.5, 0.5]],), ValueError, "elements of prob_list should be float type"),
    (([-0.5, "x"],), ValueError, "elements of prob_list should be float type"),
    (([1.2, -0.2],), ValueError, "prob must > 0"),
    ((np.array([0.5, -1e-300, 0.5]),), ValueError, "prob must > 0"),
    (([0.5, -math.inf],), ValueError, "prob must > 0"),
    (([0.5, 0.6],), Warning, "sum of prob list should be 1"),
    (([0.5, 0.4985],), Warning, "sum of prob list should be 1"),
    (([0.5, math.inf],), Warning, "sum of prob list should be 1"),
    (([0.5, math.nan, 0.5],), Warning, "sum of prob list should be 1"),
    (([math.nan],), Warning, "sum of prob list should be 1"),
])
def test_construction_errors(args, kind, message):
    raises_exactly(kind, message, QSpare_Code, *args)


def test_the_warning_is_the_builtin_class_raised():
    with pytest.raises(Warning) as info:
        QSpare_Code([0.5, 0.6])
    assert type(info.value) is Warning and info.value.args == ("sum of prob list should be 1",)


def test_checks_run_in_order():
    raises_exactly(ValueError, "elements of prob_list should be float type", QSpare_Code, [-1.0, 5])
    raises_exactly(ValueError, "prob must > 0", QSpare_Code, [-1.0, 5.0])
    # cut and mode are not tested when the object is made
    code = QSpare_Code([1.0], cut_length=3.0, mode="nonsense")
    assert code.cut == 3.0 and code.mode == "nonsense"


def test_zero_dimensional_array_has_no_length():
    with pytest.raises(TypeError):
        QSpare_Code(np.array(1.0))


@pytest.mark.parametrize("prob_list", [
    [1.0, 0.0],
    [0.5, 0.5, 0.0],
    np.array([0.25, 0.25, 0.5]),
    np.array([0.25, 0.25, 0.5], dtype=">f8"),
    np.array([0.5, 0.0, 0.25, 0.0, 0.25, 0.0])[::2],
    np.array([0.5, 0.5], dtype=object),
    FloatList([0.75, 0.25]),
    [MyFloat(0.5), np.float64(0.5)],
    [-0.0, 1.0],
])
def test_accepted_inputs(prob_list):
    code = QSpare_Code(prob_list)
    values = np.asarray(prob_list, dtype=float)
    assert code.prob.dtype == np.float64 and code.amp.dtype == np.float64
    assert np.array_equal(code.prob[:len(values)], values / values.sum())
    assert np.linalg.norm(code.amp) == pytest.approx(1.0)


def test_sum_within_tolerance_is_divided_out():
    code = QSpare_Code([0.5, 0.5004])
    assert code.prob.tolist() == [0.5 / 1.0004, 0.5004 / 1.0004]
    assert QSpare_Code([0.5, 0.501]).prob.tolist() == [0.5 / 1.001, 0.501 / 1.001]


@pytest.mark.parametrize("count, qubits_num", [(1, 0), (2, 1), (3, 2), (4, 2), (5, 3), (8, 3), (9, 4), (1025, 11)])
def test_register_size_and_padding(count, qubits_num):
    code = QSpare_Code([1.0 / count] * count)
    assert type(code.qubits_num) is int and code.qubits_num == qubits_num
    assert len(code.prob) == len(code.amp) == 2**qubits_num
    assert np.all(code.prob[count:] == 0.0) and np.all(code.amp[count:] == 0.0)
    assert code.cut == 2 * qubits_num and type(code.cut) is int


def test_attributes():
    code = QSpare_Code([0.1, 0.2, 0.7])
    assert list(vars(code)) == ["prob", "qubits_num", "amp", "cut", "mode"]
    assert code.qubits_num == 2 and code.prob.tolist() == [0.1, 0.2, 0.7, 0.0]
    assert np.array_equal(code.amp, np.sqrt(code.prob))
    assert code.cut == 4 and code.mode == "walsh"
    marker = object()
    other = QSpare_Code([0.1, 0.2, 0.7], marker, marker)
    assert other.cut is marker and other.mode is marker


def test_input_is_not_kept_or_changed():
    source = np.array([0.25, 0.75])
    code = QSpare_Code(source)
    source[0] = 9.0
    assert code.prob.tolist() == [0.25, 0.75]


# --- select_top_n_complex_numbers --------------------------------------------------

SELECT = QSpare_Code([1.0]).select_top_n_complex_numbers


@pytest.mark.parametrize("arr, n, expected", [
    (np.array([3.0, -4.0, 1.0]), 2, [3.0, -4.0, 0.0]),
    (np.array([3.0, -4.0, 1.0]), 5, [3.0, -4.0, 1.0]),
    (np.array([3.0, -4.0, 1.0]), 2**100, [3.0, -4.0, 1.0]),
    (np.array([1 + 1j, 2, 0.5j]), 1, [0, 2, 0]),
    (np.array([1 + 1j, 2, 0.5j]), 2, [1 + 1j, 2, 0]),
    ([3.0, -4.0, 1.0], 1, [0.0, -4.0, 0.0]),
    # ties at the boundary: the lower index is kept
    (np.array([1.0, -1.0, 1j, 0.5]), 2, [1.0, -1.0, 0, 0]),
    (np.array([0.5, 1j, -1.0, 1.0]), 1, [0, 1j, 0, 0]),
    (np.array([0.0, 0.0, 0.0]), 2, [0.0, 0.0, 0.0]),
    (np.array([True, True, True, False]), 2, [True, True, False, False]),
    (np.array([1.0, math.nan, 2.0]), 1, [0.0, math.nan, 0.0]),
    (np.array([math.inf, math.nan, 2.0]), 2, [math.inf, math.nan, 0.0]),
])
def test_selection(arr, n, expected):
    out = SELECT(arr, n)
    assert isinstance(out, np.ndarray) and out.ndim == 1
    np.testing.assert_array_equal(out, np.array(expected, dtype=out.dtype))


@pytest.mark.parametrize("dtype", ["int8", "uint16", "int64", ">i4", "float32", ">f8", "complex64",
                                   "complex128", "object"])
def test_selection_keeps_the_element_type(dtype):
    arr = np.array([1, -3, 2, 0]).astype(dtype)
    out = SELECT(arr, 2)
    assert out.dtype == arr.dtype and out is not arr
    expected = arr.copy()
    expected[[0, 3]] = 0
    assert out.tolist() == expected.tolist()
    assert arr.tolist() == np.array([1, -3, 2, 0]).astype(dtype).tolist()


def test_selection_of_a_strided_view_is_a_new_array():
    base = np.arange(10.0)
    out = SELECT(base[::-3], 2)
    assert out.tolist() == [9.0, 6.0, 0.0, 0.0] and out.flags.c_contiguous
    out[0] = -1
    assert base[9] == 9.0


@pytest.mark.parametrize("n", [0, -1, True, False, 2.0, np.int64(2), None, "2", 2 + 0j])
def test_selection_count_errors(n):
    raises_exactly(ValueError, CUT_MESSAGE, SELECT, np.array([1.0, 2.0]), n)


@pytest.mark.parametrize("arr", [np.array(1.0), np.ones((2, 2)), [[1.0], [2.0]]])
def test_selection_needs_one_dimension(arr):
    raises_exactly(ValueError, "arr must be a one-dimensional array", SELECT, arr, 1)


def test_selection_of_non_numbers_raises_numpy_error():
    with pytest.raises(TypeError):
        SELECT(np.array(["a", "b"]), 1)
    with pytest.raises(TypeError):
        SELECT([None, 1.0], 1)


def test_fourier_conjugate_pairs_keep_the_lower_index():
    amp = np.sqrt(np.array([0.1, 0.2, 0.3, 0.15, 0.05, 0.2]))
    coefficients = scipy.fft.fft(np.pad(amp, (0, 2)))
    order = sorted(range(8), key=lambda k: (-abs(coefficients[k]), k))
    out = SELECT(coefficients, 2)
    kept = np.flatnonzero(out)
    assert kept.tolist() == sorted(order[:2])
    assert abs(coefficients[order[1]]) == abs(coefficients[8 - order[1]])
    assert order[1] < 8 - order[1]


# --- Transform ----------------------------------------------------------------------

@pytest.mark.parametrize("length", [1, 2, 3, 8, 13])
def test_walsh_transform_is_the_scaled_hadamard(length):
    rng = np.random.default_rng(length)
    code = QSpare_Code(random_distribution(rng, length))
    before = code.amp.copy()
    out = code.Transform(code.amp)
    assert out.dtype == np.float64
    np.testing.assert_allclose(out, walsh_matrix(code.qubits_num) @ code.amp, atol=1e-14)
    assert np.array_equal(code.amp, before)
    np.testing.assert_allclose(code.Transform(out), code.amp, atol=1e-14)


def test_fourier_transform_is_the_unscaled_dft():
    code = QSpare_Code([0.1, 0.2, 0.3, 0.4], mode="fourier")
    out = code.Transform(code.amp)
    assert out.dtype == np.complex128
    np.testing.assert_allclose(out, np.fft.fft(code.amp), atol=1e-14)


def test_transform_of_other_lengths():
    walsh = QSpare_Code([0.5, 0.5])
    # padded to 4 entries, still scaled by sqrt(2^qubits_num) = sqrt(2)
    np.testing.assert_allclose(walsh.Transform([0.0, 1.0, 2.0]), np.array([3.0, 1.0, -1.0, -3.0]) / math.sqrt(2))
    fourier = QSpare_Code([0.5, 0.5], mode="fourier")
    np.testing.assert_allclose(fourier.Transform([1.0, 2.0, 3.0]), np.fft.fft([1.0, 2.0, 3.0]))
    assert QSpare_Code([0.5, 0.5]).Transform(np.array([0.5**0.5, 0.5**0.5])).tolist() == pytest.approx([1.0, 0.0])


@pytest.mark.parametrize("mode", ["Walsh", "FOURIER", " walsh", "", None, b"walsh", ["walsh"], 1])
def test_unknown_mode(mode):
    code = QSpare_Code([0.5, 0.5], mode=mode)
    raises_exactly(ValueError, MODE_MESSAGE, code.Transform, code.amp)
    raises_exactly(ValueError, MODE_MESSAGE, code.quantum_cir, [0])
    raises_exactly(ValueError, MODE_MESSAGE, code.Quantum_Res)


def test_mode_is_tested_before_the_cut():
    code = QSpare_Code([0.5, 0.5], cut_length=0, mode="Walsh")
    raises_exactly(ValueError, MODE_MESSAGE, code.quantum_cir, [0])


def test_transform_refuses_an_argument_no_state_could_hold():
    with pytest.raises(ValueError, match="more than this machine's memory allows"):
        QSpare_Code([0.5, 0.5]).Transform(range(2**45))


def test_transform_errors_of_the_libraries_propagate():
    with pytest.raises(TypeError):
        QSpare_Code([0.5, 0.5]).Transform(3.0)
    with pytest.raises(TypeError):
        QSpare_Code([0.5, 0.5]).Transform([1j, 1.0])   # a complex Walsh coefficient is no float


# --- results -------------------------------------------------------------------------

@pytest.mark.parametrize("mode", ["walsh", "fourier"])
@pytest.mark.parametrize("prob_list, cut, expected", [
    ([0.1, 0.2, 0.7], None, [0.1, 0.2, 0.7, 0.0]),
    ([0.5, 0.5], None, [0.5, 0.5]),
    ([0.25, 0.25, 0.25, 0.25], 1, [0.25] * 4),
    ([0.0, 1.0], None, [0.0, 1.0]),
])
def test_exact_results(mode, prob_list, cut, expected):
    out = QSpare_Code(prob_list, cut, mode).Quantum_Res()
    assert type(out) is list and all(type(v) is float for v in out)
    assert out == pytest.approx(expected, abs=1e-12)


@pytest.mark.parametrize("cut, expected", [
    (1, [0.25, 0.25, 0.25, 0.25]),
    (2, [0.1475, 0.1475, 0.3525, 0.3525]),
    (4, [0.1, 0.2, 0.3, 0.4]),
])
def test_walsh_cut_of_the_four_point_distribution(cut, expected):
    out = QSpare_Code([0.1, 0.2, 0.3, 0.4], cut_length=cut).Quantum_Res()
    assert out == pytest.approx(expected, abs=1e-4)
    assert out == pytest.approx(reference_probabilities([0.1, 0.2, 0.3, 0.4], cut, "walsh"), abs=1e-12)


def test_walsh_coefficients_of_the_uniform_pair():
    code = QSpare_Code([0.5, 0.5])
    assert code.Transform(code.amp).tolist() == pytest.approx([1.0, 0.0], abs=1e-15)


@pytest.mark.parametrize("mode", ["walsh", "fourier"])
@pytest.mark.parametrize("length", [2, 3, 7, 16, 100, 513, 1024])
def test_every_coefficient_kept_reproduces_the_distribution(mode, length):
    rng = np.random.default_rng(1000 * length + len(mode))
    p = random_distribution(rng, length, zeros=length // 4)
    code = QSpare_Code(p, cut_length=2**math.ceil(math.log2(length)), mode=mode)
    out = code.Quantum_Res()
    assert len(out) == 2**code.qubits_num
    np.testing.assert_allclose(out, np.pad(p, (0, len(out) - length)), atol=1e-10)


@pytest.mark.parametrize("mode", ["walsh", "fourier"])
@pytest.mark.parametrize("length, cut", [(5, 3), (16, 5), (64, 7), (256, 20)])
def test_sparse_results_match_the_dense_reference(mode, length, cut):
    rng = np.random.default_rng(length + cut)
    p = random_distribution(rng, length)
    out = QSpare_Code(p, cut, mode).Quantum_Res()
    np.testing.assert_allclose(out, reference_probabilities(p, cut, mode), atol=1e-10)


def test_more_coefficients_approximate_better():
    x = np.linspace(-4, 4, 2**8)
    p = np.exp(-x**2 / 2)
    p = p / p.sum()
    errors = [np.abs(np.array(QSpare_Code(p, cut, "fourier").Quantum_Res()) - p).sum() for cut in (2, 8, 32, 256)]
    assert errors == sorted(errors, reverse=True) and errors[-1] < 1e-9


def test_padded_length_of_the_result():
    out = QSpare_Code([0.2] * 5, cut_length=3).Quantum_Res()
    assert len(out) == 8 and sum(out) == pytest.approx(1.0)


# --- cut ----------------------------------------------------------------------------

@pytest.mark.parametrize("cut", [3.0, True, 0, -2, np.int64(2), "2"])
@pytest.mark.parametrize("mode", ["walsh", "fourier"])
def test_bad_cut_is_reported_by_the_builders(cut, mode):
    code = QSpare_Code([0.1, 0.2, 0.3, 0.4], cut_length=cut, mode=mode)
    raises_exactly(ValueError, CUT_MESSAGE, code.quantum_cir, [0, 1])
    raises_exactly(ValueError, CUT_MESSAGE, code.Quantum_Res)


def test_one_element_distribution():
    code = QSpare_Code([1.0])
    assert code.qubits_num == 0 and code.prob.tolist() == [1.0] and code.cut == 0
    raises_exactly(ValueError, CUT_MESSAGE, code.quantum_cir, [])
    raises_exactly(ValueError, CUT_MESSAGE, code.Quantum_Res)
    code.cut = 1
    assert code.Quantum_Res() == [1.0]
    code.mode = "fourier"
    raises_exactly(ValueError, "量子比特列表不能为空", code.Quantum_Res)


def test_reassigned_cut_and_mode_take_effect():
    code = QSpare_Code([0.1, 0.2, 0.3, 0.4], cut_length=4)
    assert code.Quantum_Res() == pytest.approx([0.1, 0.2, 0.3, 0.4])
    code.cut = 1
    assert code.Quantum_Res() == pytest.approx([0.25] * 4)
    code.mode = "fourier"
    assert code.Quantum_Res() == pytest.approx(reference_probabilities([0.1, 0.2, 0.3, 0.4], 1, "fourier"))


# --- quantum_cir --------------------------------------------------------------------

@pytest.mark.parametrize("mode", ["walsh", "fourier"])
def test_circuit_on_other_qubits(mode):
    p = [0.05, 0.15, 0.3, 0.1, 0.0, 0.2, 0.1, 0.1]
    code = QSpare_Code(p, 8, mode)
    circuit = code.quantum_cir([4, 1, 2])
    assert type(circuit) is core.QCircuit
    state = StateVector(5).evolve(circuit).ndarray()
    for k, pk in enumerate(p):
        index = (k & 1) << 4 | (k >> 1 & 1) << 1 | (k >> 2 & 1) << 2
        assert abs(state[index])**2 == pytest.approx(pk, abs=1e-12)


def test_walsh_circuit_ends_with_the_hadamard_layer():
    gates = QSpare_Code([0.1, 0.2, 0.3, 0.4]).quantum_cir((3, 1)).gates()
    assert [(g.name, g.qubits) for g in gates[-2:]] == [("H", [3]), ("H", [1])]


def test_fourier_circuit_ends_with_the_toolkit_qft():
    gates = QSpare_Code([0.1, 0.2, 0.3, 0.4], mode="fourier").quantum_cir([0, 1]).gates()
    qft = plugin.QFT([0, 1]).gates()
    assert [(g.name, g.qubits, g.params) for g in gates[-len(qft):]] == [(g.name, g.qubits, g.params) for g in qft]


def test_circuit_errors_of_the_framework_and_toolkit_propagate():
    walsh = QSpare_Code([0.1, 0.2, 0.3, 0.4])
    fourier = QSpare_Code([0.1, 0.2, 0.3, 0.4], mode="fourier")
    with pytest.raises(ValueError):
        walsh.quantum_cir([0])           # 2 qubits needed
    with pytest.raises(ValueError):
        walsh.quantum_cir([0, 0])        # repeated qubit
    with pytest.raises(ValueError):
        walsh.quantum_cir([0, -1])
    with pytest.raises(TypeError):
        walsh.quantum_cir([0, 1.0])
    with pytest.raises(TypeError, match=r"expected list, got tuple"):
        fourier.quantum_cir((0, 1))
    assert len(walsh.quantum_cir((0, 1)).gates()) > 0


def test_each_call_builds_a_new_circuit():
    code = QSpare_Code([0.1, 0.2, 0.3, 0.4])
    first, second = code.quantum_cir([0, 1]), code.quantum_cir([0, 1])
    assert first is not second
    first << core.X(0)
    assert len(second.gates()) == len(first.gates()) - 1


def test_subclass_overrides_are_called():
    class Uniform(QSpare_Code):
        def Transform(self, amp):
            out = np.zeros(len(amp))
            out[0] = 1.0
            return out

    code = Uniform([0.1, 0.2, 0.3, 0.4])
    assert code.Quantum_Res() == pytest.approx([0.25] * 4)

    class Everything(QSpare_Code):
        def quantum_cir(self, qubits):
            return core.X(qubits[0])

    assert Everything([0.5, 0.5]).Quantum_Res() == [0.0, 1.0]


def test_changed_qubits_num_is_refused_before_allocating():
    code = QSpare_Code([0.5, 0.5])
    code.qubits_num = 60
    with pytest.raises(ValueError, match="more than this machine's memory allows"):
        code.Quantum_Res()
    code.qubits_num = -1
    with pytest.raises(ValueError):
        code.Quantum_Res()
    code.qubits_num = 1.0
    with pytest.raises(TypeError):
        code.Quantum_Res()
