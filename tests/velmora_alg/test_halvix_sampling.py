"""The kernel entry as evaluate samples it (overlap of stored states, binomial
draw) against the entry's real circuit run (_run_circuit), and a classifier
trained with the kernel."""
import math

import numpy as np
import pytest
from sklearn.base import clone
from sklearn.svm import SVC

import velmora3.core as core
from velmora3.core import CPUQVM, QProg
from velmora_alg.QSVM import QuantumKernel_tessik
from velmora_alg.QSVM.halvix import _build_circuit, _run_circuit

REPETITIONS = 4000


def exact_all_zero_probability(n, x, y):
    prog = QProg(n) << _build_circuit(list(range(n)), n, x, y)
    qvm = CPUQVM()
    qvm.run(prog, 1)
    return qvm.result().get_prob_list(list(range(n)))[0]


def counts_by_circuit(n, x, y, repetitions):
    return np.array([_run_circuit(n, x, y).get("0" * n, 0) for _ in range(repetitions)], dtype=float)


def counts_by_evaluate(n, x, y, repetitions):
    # One row of x against `repetitions` copies of y: each entry is its own draw.
    values = QuantumKernel_tessik(n_qbits=n).evaluate(np.array([x]), np.tile(np.asarray(y, float), (repetitions, 1)))
    values = values.ravel()
    return np.where(values == 0.0001, 0.0, np.round(values * 1024))


@pytest.mark.parametrize("n, x, y", [
    (2, [0.4, 1.3], [1.1, 0.2]),
    (2, [2.5, 0.3], [2.2, 0.9]),
    (3, [0.7, 1.9, 2.6], [0.9, 1.5, 0.4]),
    (4, [0.2, 0.5, 2.0, 1.0, 9.9], [0.6, 0.4, 1.1, 1.3, -9.9]),   # feature 4 is past the last qubit
])
def test_both_ways_give_the_same_mean_and_variance(n, x, y):
    p = exact_all_zero_probability(n, x, y)
    assert 0.03 < p < 0.97, p
    core.seed(2024)
    real = counts_by_circuit(n, x, y, REPETITIONS)
    core.seed(2025)
    fast = counts_by_evaluate(n, x, y, REPETITIONS)
    mean, var = 1024 * p, 1024 * p * (1 - p)
    standard_error = math.sqrt(var / REPETITIONS)
    # means: each within 4.5 standard errors of 1024 p, and of each other
    assert abs(real.mean() - mean) < 4.5 * standard_error
    assert abs(fast.mean() - mean) < 4.5 * standard_error
    assert abs(real.mean() - fast.mean()) < 4.5 * math.sqrt(2) * standard_error
    # variances: the sample variance's relative error is about sqrt(2 / R)
    tolerance = 5 * math.sqrt(2 / REPETITIONS)
    assert abs(real.var(ddof=1) / var - 1) < tolerance
    assert abs(fast.var(ddof=1) / var - 1) < tolerance
    assert abs(real.var(ddof=1) / fast.var(ddof=1) - 1) < 2 * tolerance


def test_far_apart_samples_give_the_floor_value_both_ways():
    x, y = [0.885, 1.688], [2.285897, 1.5133]
    assert exact_all_zero_probability(2, x, y) < 1e-12
    assert all("00" not in _run_circuit(2, x, y) for _ in range(50))
    assert np.all(QuantumKernel_tessik(n_qbits=2).evaluate(np.array([x]), np.array([y] * 50)) == 0.0001)


def separable_data(rng, per_class):
    """Two tight clusters whose encoded states are nearly orthogonal."""
    centres = [(0.885, 1.688), (2.261, 1.519)]
    x = np.vstack([rng.normal(c, 0.1, (per_class, 2)) for c in centres])
    return x, np.repeat([0, 1], per_class)


def test_svc_with_the_kernel_separates_two_clusters():
    rng = np.random.default_rng(5)
    train, train_labels = separable_data(rng, 12)
    test, test_labels = separable_data(rng, 8)
    kernel = QuantumKernel_tessik(n_qbits=2)
    svc = SVC(kernel=kernel.evaluate).fit(train, train_labels)
    assert svc.score(test, test_labels) >= 0.9
    # precomputed matrices give a classifier of the same quality
    pre = SVC(kernel="precomputed").fit(kernel.evaluate(x_vec=train), train_labels)
    assert pre.score(kernel.evaluate(x_vec=test, y_vec=train), test_labels) >= 0.9
    # the kernel callable survives scikit-learn's cloning
    assert clone(svc).fit(train, train_labels).score(test, test_labels) >= 0.9
