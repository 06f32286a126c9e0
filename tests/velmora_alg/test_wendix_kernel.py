"""Quantum_SVR.k_kernel of velmora_alg.Wendix: the fidelity kernel matrix."""
import math

import numpy as np
import pytest

from velmora_alg.Wendix import Quantum_SVR
from wendix_reference import kernel


@pytest.fixture(scope="module")
def model():
    return Quantum_SVR(np.array([[0.0, 1.0], [1.0, 0.5], [2.0, 2.0], [3.0, -1.0]]), [0.0, 1.0, 2.0, 3.0])


@pytest.fixture(scope="module")
def samples():
    rng = np.random.default_rng(7)
    return rng.uniform(-4, 4, size=(9, 2))


def dist_loop(m, X, Y):
    return np.array([[m.dist(x, y) for y in Y] for x in X]).reshape(len(X), len(Y))


def test_same_matrix_is_symmetric_with_a_unit_diagonal(model, samples):
    K = model.k_kernel(samples, samples)
    assert K.dtype == np.float64 and K.shape == (9, 9)
    assert np.array_equal(K, K.T)
    np.testing.assert_allclose(np.diag(K), 1.0, atol=1e-12)
    assert K.min() >= 0.0 and K.max() <= 1.0 + 1e-12


@pytest.mark.parametrize("convert", [
    lambda a: a,                                   # plain float64 arrays
    lambda a: a.tolist(),                          # lists of lists
    lambda a: [tuple(r) for r in a],               # tuples
    lambda a: np.repeat(a, 2, axis=1)[:, ::2],    # strided columns
    lambda a: a[::-1].copy()[::-1],                # negative row stride
    lambda a: np.asfortranarray(a),
    lambda a: a.astype(">f8"),                     # big-endian
    lambda a: np.hstack([a, np.full((len(a), 1), 99.0)]),  # a third column is ignored
], ids=["array", "lists", "tuples", "strided", "reversed", "fortran", "big-endian", "three-columns"])
def test_kernel_equals_one_dist_run_per_entry(model, samples, convert):
    X, Y = convert(samples[:5]), convert(samples[3:])
    K = model.k_kernel(X, Y)
    assert K.shape == (5, 6)
    np.testing.assert_allclose(K, dist_loop(model, X, Y), atol=1e-12, rtol=0)
    np.testing.assert_allclose(K, kernel(samples[:5], samples[3:]), atol=1e-12, rtol=0)


def test_same_list_object_and_mixed_operands(model, samples):
    rows = samples.tolist()
    np.testing.assert_allclose(model.k_kernel(rows, rows), kernel(samples, samples), atol=1e-12, rtol=0)
    np.testing.assert_allclose(model.k_kernel(samples, rows[:2]), kernel(samples, samples[:2]), atol=1e-12, rtol=0)


@pytest.mark.parametrize("X, Y, shape", [
    ([], [[0.0, 1.0]], (0, 1)),
    ([[0.0, 1.0], [2.0, 3.0]], np.empty((0, 2)), (2, 0)),
    ([], [], (0, 0)),
    # rows of the other operand are never read when one is empty
    (["not", "samples"], [], (2, 0)),
    ([], [None, 5], (0, 2)),
])
def test_empty_operand_gives_an_empty_matrix(model, X, Y, shape):
    K = model.k_kernel(X, Y)
    assert K.shape == shape and K.dtype == np.float64


def test_empty_operand_runs_nothing_even_for_an_object_without_dist():
    assert Quantum_SVR.k_kernel(None, [], [[1.0, 2.0]]).shape == (0, 1)
    with pytest.raises(AttributeError, match="dist"):
        Quantum_SVR.k_kernel(None, [[0.0, 1.0]], [[1.0, 2.0]])


def test_errors_come_from_the_first_entry_in_loop_order(model):
    # entry (0, 1) reads Y[1] = [1.0] before row 1 of X is ever read
    with pytest.raises(IndexError, match="list index out of range"):
        model.k_kernel([[0.0, 1.0], "bad row"], [[0.0, 1.0], [1.0]])
    # entry (0, 0) has a NaN sample: the toolkit's validation refuses it
    # before Y[1] is read
    with pytest.raises(ValueError, match="测量概率总和为nan"):
        model.k_kernel([[math.nan, 1.0]], [[0.0, 1.0], "never read"])
    with pytest.raises(ValueError, match="测量概率总和为nan"):
        model.k_kernel(np.array([[0.0, 1.0], [0.0, math.inf]]), np.array([[0.0, 1.0]]))
    with pytest.raises(TypeError, match="has no len"):
        model.k_kernel(3, [])


def test_rows_are_read_once_each_in_loop_order(model):
    reads = []

    class Rows:
        def __init__(self, name, rows):
            self.name, self.rows = name, rows

        def __len__(self):
            return len(self.rows)

        def __getitem__(self, i):
            reads.append((self.name, i))
            return self.rows[i]

    model.k_kernel(Rows("X", [[0.0, 1.0], [1.0, 2.0], [2.0, 0.0]]), Rows("Y", [[0.5, 0.5], [1.5, 1.5]]))
    assert reads == [("X", 0), ("Y", 0), ("Y", 1), ("X", 1), ("X", 2)]


def test_a_replaced_dist_is_called_for_every_entry():
    class Counted(Quantum_SVR):
        def dist(self, x, y):
            self.pairs.append((tuple(x), tuple(y)))
            return 0.25

    m = Counted([[0.0, 1.0], [1.0, 0.0], [2.0, 3.0]], [0, 1, 2])
    m.pairs = []
    K = m.k_kernel([[1.0, 2.0], [3.0, 4.0]], [[5.0, 6.0], [7.0, 8.0], [9.0, 1.0]])
    assert np.array_equal(K, np.full((2, 3), 0.25))
    assert m.pairs == [((1.0, 2.0), (5.0, 6.0)), ((1.0, 2.0), (7.0, 8.0)), ((1.0, 2.0), (9.0, 1.0)),
                       ((3.0, 4.0), (5.0, 6.0)), ((3.0, 4.0), (7.0, 8.0)), ((3.0, 4.0), (9.0, 1.0))]


def test_a_matrix_too_large_for_memory_is_refused_before_allocating(model):
    class Huge:
        def __len__(self):
            return 10**9

        def __getitem__(self, i):
            raise AssertionError("read a row")

    with pytest.raises(MemoryError, match="kernel matrix of 1000000000 x 1000000000 entries"):
        model.k_kernel(Huge(), Huge())


def test_one_object_whose_length_changes_between_calls(model):
    class Shifty:
        def __init__(self):
            self.lengths = iter([3, 2])
            self.rows = [[0.0, 1.0], [1.0, 2.0], [2.0, 0.5]]

        def __len__(self):
            return next(self.lengths, 2)

        def __getitem__(self, i):
            return self.rows[i]

    s = Shifty()
    K = model.k_kernel(s, s)
    assert K.shape == (3, 2)
    np.testing.assert_allclose(K, kernel(s.rows, s.rows[:2]), atol=1e-12)


def test_large_matrix_of_plain_arrays(model):
    rng = np.random.default_rng(5)
    X, Y = rng.uniform(-3, 3, (1100, 2)), rng.uniform(-3, 3, (1000, 2))
    K = model.k_kernel(X, Y)
    picks = rng.integers(0, 1000, (20, 2))
    for i, j in picks:
        assert K[i, j] == pytest.approx(model.dist(X[i], Y[j]), abs=1e-12)
