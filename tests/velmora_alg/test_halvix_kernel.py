"""QuantumKernel_tessik of velmora_alg.QSVM.halvix: construction and the kernel matrix."""
import inspect
import math
import multiprocessing
import warnings

import numpy as np
import pytest

import velmora3.core as core
from velmora_alg.QSVM import QuantumKernel_tessik
from velmora_alg.QSVM import halvix

FLOOR = 0.0001
# An overlap of about 1e-14: no shot of 1024 gives the all-zero outcome.
FAR_X, FAR_Y = [0.885, 1.688], [2.285897, 1.5133]


def samples(n, d=2, seed=0):
    return np.random.default_rng(seed).uniform(0, np.pi, (n, d))


def is_shot_share(values):
    """Every value is k/1024 for some k >= 1, or the floor value."""
    v = np.asarray(values).ravel()
    return bool(np.all((v == FLOOR) | ((v * 1024 == np.round(v * 1024)) & (v > 0) & (v <= 1))))


def seeded(fn, *args, seed=7):
    core.seed(seed)
    return fn(*args)


# --- the class ------------------------------------------------------------------------

def test_plain_class_with_two_settings():
    k = QuantumKernel_tessik(n_qbits=3)
    assert QuantumKernel_tessik.__bases__ == (object,)
    assert QuantumKernel_tessik.__module__ == "velmora_alg.QSVM.halvix"
    assert QuantumKernel_tessik is halvix.QuantumKernel_tessik
    assert vars(k) == {"_batch_size": 100, "_n_qbits": 3}
    assert vars(QuantumKernel_tessik(7))["_n_qbits"] is None
    assert str(inspect.signature(QuantumKernel_tessik)) == "(batch_size: 'int' = 100, n_qbits=None)"
    assert str(inspect.signature(QuantumKernel_tessik.evaluate)) == \
        "(self, x_vec: 'np.ndarray', y_vec: 'np.ndarray' = None) -> 'np.ndarray'"
    for obj in (QuantumKernel_tessik, QuantumKernel_tessik.__init__, QuantumKernel_tessik.evaluate):
        assert "Example" in obj.__doc__


@pytest.mark.parametrize("batch_size, got", [(True, "bool"), (100.0, "float"), (None, "NoneType"),
                                             (np.int64(5), "numpy.int64")])
def test_batch_size_must_be_exactly_int(batch_size, got):
    with pytest.raises(TypeError) as info:
        QuantumKernel_tessik(batch_size=batch_size, n_qbits=2)
    assert str(info.value) == f"Argument 'batch_size' has incorrect type (expected int, got {got})"


# --- input rules --------------------------------------------------------------------------

@pytest.mark.parametrize("x, y, text", [
    (np.zeros((2, 2, 2)), None, "x_vec must be a 1D or 2D array"),
    (np.zeros((2, 2)), np.zeros((1, 2, 2)), "y_vec must be a 1D or 2D array"),
    (np.zeros((2, 2, 2)), np.zeros((1, 2, 2)), "x_vec must be a 1D or 2D array"),
    (np.zeros((2, 2)), np.zeros((2, 3)),
     "x_vec and y_vec have incompatible dimensions.\nx_vec has 2 dimensions, but y_vec has 3."),
    ([[0.1, 0.2, 0.3]], [0.1, 0.2], "x_vec and y_vec have incompatible dimensions.\nx_vec has 3 dimensions, "
                                    "but y_vec has 2."),
])
def test_input_errors_come_before_anything_else(x, y, text):
    # n_qbits None would fail later; the input rules come first
    with pytest.raises(ValueError) as info:
        QuantumKernel_tessik().evaluate(x, y)
    assert str(info.value) == text


@pytest.mark.parametrize("x", [np.array([0.3, 0.7]), np.array([[0.3, 0.7]]), [[1, 2], [1, 2]], [0.5, 0.5, 0.5]])
def test_default_n_qbits_fails_even_without_a_run(x):
    with pytest.raises(TypeError, match="can't multiply sequence by non-int of type 'NoneType'"):
        QuantumKernel_tessik().evaluate(x)


@pytest.mark.parametrize("n_qbits, error", [(2 ** 63, OverflowError), (2 ** 45, MemoryError), (2.5, TypeError)])
def test_measurement_basis_fails_as_its_string_repetition_fails(n_qbits, error):
    # every pair equal: no run; the all-zero key alone fails
    with pytest.raises(error):
        QuantumKernel_tessik(n_qbits=n_qbits).evaluate(np.ones((2, 2)))


def test_a_long_measurement_basis_is_not_needed_without_runs():
    assert np.allclose(QuantumKernel_tessik(n_qbits=2 ** 30).evaluate(np.ones((2, 2))), 1.0)


def test_one_dimensional_sample_is_one_row_without_a_run():
    # 5 features but 9 qubits: a run would fail; the diagonal takes none
    out = QuantumKernel_tessik(n_qbits=9).evaluate([0.1, 0.2, 0.3, 0.4, 0.5])
    assert type(out) is np.ndarray and out.dtype == np.float64
    assert out.shape == (1, 1) and out[0, 0] == pytest.approx(1.0)


@pytest.mark.parametrize("x, y, shape", [
    (np.zeros((0, 2)), None, (0, 0)),
    (samples(3), np.zeros((0, 2)), (3, 0)),
])
def test_empty_sample_sets(x, y, shape):
    assert QuantumKernel_tessik(n_qbits=2).evaluate(x, y).shape == shape


# --- the symmetric path -----------------------------------------------------------------------

def test_symmetric_result_is_symmetric_and_positive_semidefinite():
    x = samples(30)
    k = QuantumKernel_tessik(n_qbits=2).evaluate(x)
    assert k.shape == (30, 30) and k.dtype == np.float64
    assert np.allclose(k, k.T, atol=1e-12)
    assert np.linalg.eigvalsh(k).min() > -1e-9
    assert np.all(np.abs(np.diag(k) - 1) < 0.2)


def test_two_samples_keep_their_sampled_value_and_unit_diagonal():
    # [[1, a], [a, 1]] has no negative eigenvalue: clipping leaves it as sampled
    for seed in range(5):
        k = QuantumKernel_tessik(n_qbits=2).evaluate(samples(2, seed=seed))
        assert np.diag(k) == pytest.approx([1, 1], abs=1e-12)
        assert k[0, 1] == pytest.approx(k[1, 0], abs=1e-15)
        a = k[0, 1]
        assert abs(a * 1024 - round(a * 1024)) < 1e-9 or abs(a - FLOOR) < 1e-12


def test_clipping_removes_negative_eigenvalues_with_orthonormal_vectors():
    # Rows 0, 1 and 2 equal: a repeated eigenvalue, whose eigenvectors a
    # general solver need not return orthonormal.
    x = np.array([[0.3, 0.9]] * 3 + [[2.0, 0.2], [1.1, 2.7], [0.2, 0.1]])
    k = QuantumKernel_tessik(n_qbits=2).evaluate(x)
    assert k.dtype == np.float64
    assert np.linalg.eigvalsh(k).min() > -1e-9
    assert np.allclose(k, k.T, atol=1e-12)
    # the equal rows' entries were 1 before clipping; it moves them by sampling noise only
    assert np.allclose(k[:3, :3], 1.0, atol=0.05)


def test_x_and_its_copy_take_the_same_path_and_runs():
    x = samples(12)
    a = seeded(QuantumKernel_tessik(n_qbits=2).evaluate, x)
    b = seeded(QuantumKernel_tessik(n_qbits=2).evaluate, x, x.copy())
    c = seeded(QuantumKernel_tessik(n_qbits=2).evaluate, x, x)
    assert np.array_equal(a, b) and np.array_equal(a, c)


def test_equal_rows_are_one_at_both_mirrored_places_without_a_run():
    x = np.array([[0.2, 0.4], [1.0, 1.5], [0.2, 0.4]])
    k = QuantumKernel_tessik(n_qbits=2).evaluate(x)
    assert k[0, 2] == pytest.approx(k[2, 0], abs=1e-12) and k[0, 2] == pytest.approx(1.0, abs=0.05)
    # before clipping (the non-symmetric path has none) equal rows are exactly 1
    k = QuantumKernel_tessik(n_qbits=2).evaluate(x, x[:2])
    assert k[0, 0] == k[2, 0] == 1.0 and k[1, 1] == 1.0
    # rows too short for 4 qubits: no run, so no error
    same = np.array([[0.2, 0.4]] * 4)
    assert np.allclose(QuantumKernel_tessik(n_qbits=4).evaluate(same), 1.0)


def test_negative_batch_size_gives_no_batch():
    k = QuantumKernel_tessik(batch_size=-1, n_qbits=2).evaluate(samples(4))
    assert np.allclose(k, np.eye(4))
    assert np.array_equal(QuantumKernel_tessik(batch_size=-5, n_qbits=2).evaluate(samples(2), samples(3)),
                          np.zeros((2, 3)))


def test_zero_batch_size_raises_before_any_run():
    with pytest.raises(ValueError, match="range\\(\\) arg 3 must not be zero"):
        QuantumKernel_tessik(batch_size=0, n_qbits=1).evaluate(samples(3))


# --- the non-symmetric path --------------------------------------------------------------------

def test_test_against_train_entries_are_shot_shares_and_not_clipped():
    train, test = samples(9, seed=1), samples(4, seed=2)
    k = QuantumKernel_tessik(n_qbits=2).evaluate(test, train)
    assert k.shape == (4, 9)
    assert is_shot_share(k)


def test_test_row_equal_to_a_train_row_is_exactly_one():
    train = samples(5, d=3)
    test = np.vstack([samples(1, d=3, seed=9), train[3]])
    k = QuantumKernel_tessik(n_qbits=3).evaluate(test, train)
    assert k[1, 3] == 1.0
    assert is_shot_share(k)


def test_entry_without_an_all_zero_shot_is_the_floor_value():
    k = QuantumKernel_tessik(n_qbits=2).evaluate(np.array([FAR_X]), np.array([FAR_Y, FAR_X]))
    assert k[0, 0] == FLOOR
    assert k[0, 1] == 1.0


def test_features_past_n_qbits_do_not_matter():
    x = np.array([[0.3, 0.6, 10.0], [1.2, 0.4, -3.0]])
    x_other = x.copy()
    x_other[:, 2] = [77.0, 5.0]
    a = seeded(QuantumKernel_tessik(n_qbits=2).evaluate, x, x[::-1].copy())
    b = seeded(QuantumKernel_tessik(n_qbits=2).evaluate, x_other, x[::-1].copy())
    assert np.array_equal(a, b)


def test_rows_that_differ_only_past_n_qbits_overlap_fully():
    x = np.array([[0.3, 0.6, 10.0]])
    y = np.array([[0.3, 0.6, -4.0]])
    assert QuantumKernel_tessik(n_qbits=2).evaluate(x, y)[0, 0] == 1.0


# --- batches, order and reproducibility ----------------------------------------------------------------

@pytest.mark.parametrize("dtype", [np.float64, object])
def test_batch_size_changes_nothing(dtype):
    x, y = samples(7).astype(dtype), samples(5, seed=3).astype(dtype)
    for args in [(x,), (x, y)]:
        results = [seeded(QuantumKernel_tessik(batch_size=b, n_qbits=2).evaluate, *args) for b in (1, 3, 1000)]
        assert np.array_equal(results[0], results[1]) and np.array_equal(results[0], results[2])


def test_object_and_mixed_dtypes_give_the_same_matrix_as_floats():
    x = samples(6)
    y = np.round(samples(4, seed=5) * 2) / 2
    ref = seeded(QuantumKernel_tessik(n_qbits=2).evaluate, x, y)
    assert np.array_equal(seeded(QuantumKernel_tessik(n_qbits=2).evaluate, x.astype(object), y.astype(object)), ref)
    assert np.array_equal(seeded(QuantumKernel_tessik(n_qbits=2).evaluate, x.tolist(), y.tolist()), ref)
    # a float32 sample computes its angles in float32, as numpy's arithmetic does
    k32 = seeded(QuantumKernel_tessik(n_qbits=2).evaluate, x.astype(np.float32))
    assert is_shot_share(np.round(k32 * 1024) / 1024) and np.allclose(k32, k32.T, atol=1e-12)


def test_large_matrix_equals_its_rows_computed_one_by_one():
    # Enough entries for the overlaps to run on several threads; the draws
    # stay in entry order, so row-by-row calls from the same seed agree.
    x, y = samples(300, seed=1), samples(250, seed=2)
    kernel = QuantumKernel_tessik(n_qbits=2)
    whole = seeded(kernel.evaluate, x, y)
    core.seed(7)
    rows = np.vstack([kernel.evaluate(row, y) for row in x])
    assert np.array_equal(whole, rows)


def _evaluate_in_child(x, y):
    QuantumKernel_tessik(n_qbits=2).evaluate(x, y)


def test_a_forked_process_can_evaluate_after_threads_ran():
    x, y = samples(300, seed=1), samples(250, seed=2)
    QuantumKernel_tessik(n_qbits=2).evaluate(x, y)   # enough work for several threads
    child = multiprocessing.get_context("fork").Process(target=_evaluate_in_child, args=(x, y))
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", DeprecationWarning)   # fork() of a process that had threads
        child.start()
    child.join(120)
    if child.is_alive():
        child.kill()
        pytest.fail("the forked child hung")
    assert child.exitcode == 0


def test_counts_come_from_the_framework_generator_not_numpy():
    x = samples(5)
    core.seed(3)
    np.random.seed(1)
    a = QuantumKernel_tessik(n_qbits=2).evaluate(x)
    core.seed(3)
    np.random.seed(2)
    b = QuantumKernel_tessik(n_qbits=2).evaluate(x)
    assert np.array_equal(a, b)
    core.seed(4)
    assert not np.array_equal(a, QuantumKernel_tessik(n_qbits=2).evaluate(x))


# --- errors of the runs -----------------------------------------------------------------------

@pytest.mark.parametrize("n_qbits, error, text", [
    (1, IndexError, "list index out of range"),
    (0, IndexError, "list index out of range"),
    (3, IndexError, "index 2 is out of bounds for axis 0 with size 2"),
    (-1, ValueError, "number of qubits must be non-negative, got -1"),
    (2.0, TypeError, "can't multiply sequence by non-int of type 'float'"),
    (2 ** 70, OverflowError, "cannot fit 'int' into an index-sized integer"),
])
def test_first_entry_that_needs_a_run_raises_what_the_run_raises(n_qbits, error, text):
    with pytest.raises(error) as info:
        QuantumKernel_tessik(n_qbits=n_qbits).evaluate(samples(3))
    assert str(info.value) == text


def test_errors_come_in_entry_order():
    nan_row, text_row, good = [math.nan, 0.5], [0.3, "a"], [0.1, 0.2]
    kernel = QuantumKernel_tessik(batch_size=1, n_qbits=2)
    with pytest.raises(TypeError, match="unsupported operand type"):
        kernel.evaluate(np.array([good, text_row, nan_row], dtype=object))
    with pytest.raises(ValueError, match="not finite"):
        kernel.evaluate(np.array([good, nan_row, text_row], dtype=object))
    # pairs run in row-major order: (0, 1) is the first entry
    with pytest.raises(ValueError, match="not finite"):
        QuantumKernel_tessik(n_qbits=2).evaluate(np.array([good, [1.0, 2.0]]), np.array([[0.5, 0.6], nan_row]))


def test_state_too_large_is_refused_at_the_first_run():
    x = np.vstack([np.zeros(70), np.ones(70)])
    with pytest.raises(ValueError, match="a state of 70 qubits"):
        QuantumKernel_tessik(n_qbits=70).evaluate(x)
    # the same samples need no run when every pair is equal
    assert np.allclose(QuantumKernel_tessik(n_qbits=70).evaluate(np.zeros((3, 70))), 1.0)


def test_more_qubits_than_a_few_use_every_feature():
    # 12 qubits: beyond the simulator's small-state sampling path; entries
    # still sampled shares, and features 2.. matter.
    x = samples(4, d=12)
    k = QuantumKernel_tessik(n_qbits=12).evaluate(x[:2], x[2:])
    assert k.shape == (2, 2) and is_shot_share(k)
    y = x.copy()
    y[2:, 7] += 1.0
    assert not np.array_equal(seeded(QuantumKernel_tessik(n_qbits=12).evaluate, x[:2], x[2:]),
                              seeded(QuantumKernel_tessik(n_qbits=12).evaluate, x[:2], y[2:]))


def test_kernel_too_large_for_memory_is_refused_before_it_is_made():
    huge = np.broadcast_to(np.zeros(2), (10 ** 6, 2))
    with pytest.raises(MemoryError, match="kernel matrix"):
        QuantumKernel_tessik(n_qbits=2).evaluate(huge, huge[:-1])


def test_help_examples_run_as_shown():
    import doctest

    namespace = dict(vars(halvix))
    for obj in (QuantumKernel_tessik, QuantumKernel_tessik.__init__, QuantumKernel_tessik.evaluate,
                halvix._build_circuit, halvix._run_circuit):
        test = doctest.DocTestParser().get_doctest(obj.__doc__, namespace, obj.__qualname__, None, 0)
        runner = doctest.DocTestRunner()
        runner.run(test, out=lambda text: None)
        assert runner.summarize(verbose=False).failed == 0, obj.__qualname__
