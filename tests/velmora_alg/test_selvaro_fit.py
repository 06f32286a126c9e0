"""The clustering class of velmora_alg.QKmeans.Selvaro: Selvaro(k, tol).fit(data)."""
import importlib
import inspect

import numpy as np
import pytest

import velmora3.core as core
from velmora3.core import CPUQVM, QProg, H, measure
from velmora_alg.QKmeans import Selvaro

module = importlib.import_module("velmora_alg.QKmeans.Selvaro")
LINE = "CALCULATE ERROR!RECALCULATE!"


def blobs(centres, per_cluster=15, spread=0.05, extra_columns=0, seed=3):
    rng = np.random.default_rng(seed)
    rows = [rng.normal(c, spread, size=(per_cluster, 2)) for c in centres]
    data = np.clip(np.vstack(rows), -1, 1)
    if extra_columns:
        data = np.hstack([data, rng.normal(0, 5, size=(len(data), extra_columns))])
    truth = np.repeat(np.arange(len(centres)), per_cluster)
    return data, truth


def generator_position():
    qvm = CPUQVM()
    qvm.run(QProg(1) << H(0) << measure(0, 0), 64)
    return qvm.result().get_counts()


def same_partition(labels, truth):
    pairs = set(zip(labels.tolist(), truth.tolist()))
    return len(pairs) == len(set(truth.tolist())) == len(set(labels.tolist()))


def assert_centres_are_cluster_means(data, centers, labels):
    for i in range(len(centers)):
        np.testing.assert_array_equal(centers[i], np.mean(data[labels == i], axis=0))


class ScriptedDraws:
    """np.random.randn returning given centroids (through randn * std + mean)."""

    def __init__(self, data, centroid_sets):
        self.mean, self.std = np.mean(data, axis=0), np.std(data, axis=0)
        self.sets = [np.asarray(c, dtype=float) for c in centroid_sets]
        self.calls = 0

    def __call__(self, *shape):
        target = self.sets[min(self.calls, len(self.sets) - 1)]
        self.calls += 1
        assert shape == target.shape
        return (target - self.mean) / self.std


# --- the class ----------------------------------------------------------------------

def test_plain_class_with_defaults_and_help():
    assert Selvaro.__bases__ == (object,)
    assert Selvaro.__module__ == "velmora_alg.QKmeans.Selvaro"
    assert str(inspect.signature(Selvaro)) == "(k=2, tol=0.01)"
    assert str(inspect.signature(Selvaro.fit)) == "(self, data)"
    s = Selvaro()
    assert vars(s) == {"K": 2, "tol": 0.01}
    assert [k for k in vars(Selvaro) if not k.startswith("__")] == ["fit"]
    for doc in (Selvaro.__doc__, Selvaro.fit.__doc__, Selvaro.__init__.__doc__):
        for section in ("Raises:", "Example:"):
            assert section in doc
    assert "labels == i" in Selvaro.__doc__ and "feature_range=(-1, 1)" in Selvaro.__doc__
    assert "1000 restarts" in Selvaro.fit.__doc__


def test_constructor_stores_its_arguments_unchanged():
    k, tol = np.int64(3), np.float32(0.5)
    s = Selvaro(tol=tol, k=k)
    assert s.K is k and s.tol is tol


@pytest.mark.parametrize("k", [0, -1, False, 0.5, np.int64(0), -2.0])
def test_k_below_one_is_refused(k):
    with pytest.raises(ValueError, match="K must be at least 1"):
        Selvaro(k)


@pytest.mark.parametrize("tol", [-0.1, -1, np.float64(-1e-12), -np.inf])
def test_negative_tol_is_refused(tol):
    with pytest.raises(ValueError, match="tol must not be negative"):
        Selvaro(2, tol)


@pytest.mark.parametrize("attribute, value, match", [("K", 0, "K must be"), ("tol", -0.5, "tol must not")])
def test_fit_refuses_changed_attributes_before_drawing(attribute, value, match):
    data, _ = blobs([(-0.5, -0.5), (0.5, 0.5)])
    s = Selvaro()
    setattr(s, attribute, value)
    state = np.random.get_state()[1].copy()
    with pytest.raises(ValueError, match=match):
        s.fit(data)
    assert np.array_equal(np.random.get_state()[1], state)


# --- clustering -------------------------------------------------------------------------

def test_separated_clusters_are_found():
    data, truth = blobs([(-0.7, -0.7), (0.7, 0.7), (-0.7, 0.7)])
    s = Selvaro(k=3, tol=0.01)
    centers, labels = s.fit(data)
    assert centers.shape == (3, 2)
    assert labels.shape == (len(data),) and labels.dtype == np.intp
    assert same_partition(labels, truth)
    assert_centres_are_cluster_means(data, centers, labels)
    assert vars(s) == {"K": 3, "tol": 0.01}


def test_three_columns_third_averaged_but_never_measured():
    data, truth = blobs([(-0.6, -0.6), (0.6, 0.6)], extra_columns=1)
    core.seed(77)
    np.random.seed(5)
    centers, labels = Selvaro(2, 0.01).fit(data)
    assert centers.shape == (2, 3)
    assert same_partition(labels, truth)
    for i in range(2):
        assert centers[i, 2] == pytest.approx(np.mean(data[labels == i, 2]), rel=1e-12)
    assert_centres_are_cluster_means(data, centers, labels)
    # Another third column changes no label: it never enters a distance.
    other = data.copy()
    other[:, 2] = -other[:, 2] * 3
    core.seed(77)
    np.random.seed(5)
    centers2, labels2 = Selvaro(2, 0.01).fit(other)
    np.testing.assert_array_equal(labels2, labels)
    np.testing.assert_array_equal(centers2[:, :2], centers[:, :2])


@pytest.mark.parametrize("tol", [2, 1.5, np.inf])
def test_tol_above_one_returns_the_initial_draw(tol, capsys):
    data, _ = blobs([(-0.5, 0.2), (0.4, 0.1)], extra_columns=1)
    np.random.seed(13)
    expected = np.random.randn(2, 3) * np.std(data, axis=0) + np.mean(data, axis=0)
    np.random.seed(13)
    core.seed(1)
    centers, labels = Selvaro(2, tol).fit(data)
    assert labels is None
    np.testing.assert_array_equal(centers, expected)
    assert capsys.readouterr().out == ""
    after = generator_position()
    core.seed(1)
    assert generator_position() == after   # no circuit ran


@pytest.mark.parametrize("tol", [0.01, 0.5, 0.999])
def test_single_cluster_ends_at_the_column_means(tol, capsys, monkeypatch):
    data, _ = blobs([(-0.4, 0.3), (0.5, -0.2)], extra_columns=1)
    calls = 0

    def counting_randn(*shape):
        nonlocal calls
        calls += 1
        return np.random.standard_normal(shape)

    monkeypatch.setattr(np.random, "randn", counting_randn)
    centers, labels = Selvaro(1, tol).fit(data)
    np.testing.assert_array_equal(centers, np.mean(data, axis=0, keepdims=True))
    assert np.array_equal(labels, np.zeros(len(data), dtype=np.intp))
    assert calls == 1 and capsys.readouterr().out == ""


def test_fits_repeat_with_the_same_seeds_and_start_anew():
    data, _ = blobs([(-0.6, -0.1), (0.6, 0.1), (0.0, 0.8)], spread=0.2)
    results = []
    for _ in range(2):
        np.random.seed(99)
        core.seed(99)
        results.append(Selvaro(3, 0.01).fit(data))
    np.testing.assert_array_equal(results[0][0], results[1][0])
    np.testing.assert_array_equal(results[0][1], results[1][1])


@pytest.mark.parametrize("convert", [
    lambda d: d.astype(">f8"),
    lambda d: np.asfortranarray(d),
    lambda d: d[::-1][::-1],
    lambda d: np.repeat(d, 2, axis=1)[:, ::2],
])
def test_every_layout_of_the_data_clusters_alike(convert):
    data = np.array([[-1, -1], [-1, 0], [0, -1], [1, 1], [1, 0], [0, 1]], dtype=float) * 0.75
    np.random.seed(4)
    core.seed(4)
    expected = Selvaro(2, 0.01).fit(data)
    np.random.seed(4)
    core.seed(4)
    centers, labels = Selvaro(2, 0.01).fit(convert(data))
    np.testing.assert_array_equal(labels, expected[1])
    np.testing.assert_array_equal(np.asarray(centers, dtype=float), expected[0])


def test_integer_data_clusters_like_float_data():
    data = np.array([[-1, -1], [-1, 0], [0, -1], [1, 1], [1, 0], [0, 1]] * 3)
    np.random.seed(6)
    core.seed(6)
    expected = Selvaro(2, 0.01).fit(data.astype(float))
    np.random.seed(6)
    core.seed(6)
    centers, labels = Selvaro(2, 0.01).fit(data)
    np.testing.assert_array_equal(labels, expected[1])
    np.testing.assert_array_equal(centers, expected[0])


def test_large_data_runs_its_passes_without_the_gil():
    data, truth = blobs([(-0.7, -0.7), (0.7, 0.7)], per_cluster=1500)
    centers, labels = Selvaro(2, 0.001).fit(data)
    assert same_partition(labels, truth)
    assert_centres_are_cluster_means(data, centers, labels)


# --- restarts -------------------------------------------------------------------------

@pytest.mark.parametrize("bad_draws", [1, 2])
def test_a_pass_with_an_empty_cluster_prints_and_restarts(bad_draws, capsys, monkeypatch):
    # Two tight groups around (-0.5, -0.5) and (0.5, 0.5). A bad draw puts
    # centroid 0 at (0, 0), at distance 0.125 from both groups, and centroid 1
    # at (2, 0), 0.375 from both: every row takes centroid 0 (by some 13
    # standard deviations of the shot noise), so the pass restarts. The good
    # draw puts one centroid on each group.
    data, truth = blobs([(-0.5, -0.5), (0.5, 0.5)], per_cluster=6, spread=0.02)
    bad, good = [[0.0, 0.0], [2.0, 0.0]], [[0.5, 0.5], [-0.5, -0.5]]
    draws = ScriptedDraws(data, [bad] * bad_draws + [good])
    monkeypatch.setattr(np.random, "randn", draws)
    centers, labels = Selvaro(2, 0.01).fit(data)
    restarts = "1 restart" if bad_draws == 1 else f"{bad_draws} restarts"
    assert capsys.readouterr().out == f"{LINE} ({restarts})\n"   # one line per fit
    assert draws.calls == bad_draws + 1
    # The labels of the restarted passes (all 0) are never returned; the
    # passes after the restart measured the good centroids.
    np.testing.assert_array_equal(labels, 1 - truth)
    assert_centres_are_cluster_means(data, centers, labels)


def test_bounded_restarts_raise_a_clear_error(capsys):
    data = np.array([[0.1, 0.2], [-0.5, 0.4]])
    with pytest.raises(ValueError, match=r"no assignment used every one of the 3 clusters.*1000 restarts"):
        Selvaro(3, 0.01).fit(data)
    assert capsys.readouterr().out == f"{LINE} (1000 restarts)\n"


def test_ties_go_to_the_lower_index(capsys):
    # Every row has the second entry -1, so every drawn centroid has it too:
    # rows and centroids all encode |0>, every distance is 0, every row takes
    # centroid 0 in every pass, and no pass can complete.
    data = np.array([[0.2, -1.0], [-0.4, -1.0], [0.9, -1.0], [0.1, -1.0]])
    with pytest.raises(ValueError, match="1000 restarts"):
        Selvaro(2, 0.5).fit(data)
    assert capsys.readouterr().out == f"{LINE} (1000 restarts)\n"


# --- errors -----------------------------------------------------------------------------

@pytest.mark.parametrize("data, error", [
    ([[0.1, 0.2], [0.3, 0.4]], AttributeError),
    (np.array([0.1, 0.2, 0.3]), IndexError),
    (np.array([[0.1], [0.5], [-0.3]]), IndexError),
    (np.array([["a", "b"], ["c", "d"]]), TypeError),
])
def test_bad_data_fails_with_the_interpreters_errors(data, error):
    with pytest.raises(error):
        Selvaro(2, 0.01).fit(data)


def test_k_that_numpy_cannot_draw_with_fails_in_numpy():
    s = Selvaro(2.5, 0.01)
    with pytest.raises(TypeError):
        s.fit(np.array([[0.1, 0.2], [0.3, 0.4], [0.5, 0.6]]))


def test_no_rows_at_all_is_refused():
    with pytest.raises(ValueError, match="data must have at least one row"):
        Selvaro(2, 0.01).fit(np.zeros((0, 2)))
