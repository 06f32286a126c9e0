"""Quantum_SVR of velmora_alg.Wendix: construction, get_res, show_res, the
demonstration and the module started as the main program."""
import os
import subprocess
import sys

import matplotlib

matplotlib.use("Agg")

import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
import pytest  # noqa: E402
from sklearn.decomposition import PCA  # noqa: E402
from sklearn.preprocessing import StandardScaler  # noqa: E402
from sklearn.svm import SVR  # noqa: E402

import velmora_alg.Wendix.Wendix as wendix  # noqa: E402
from velmora_alg.Wendix import Quantum_SVR  # noqa: E402
from wendix_reference import kernel  # noqa: E402


@pytest.fixture(autouse=True)
def _close_figures():
    yield
    plt.close("all")


@pytest.fixture
def shown(monkeypatch):
    """Counts plt.show() calls instead of showing."""
    calls = []
    monkeypatch.setattr(plt, "show", lambda *a, **k: calls.append(plt.gcf()))
    return calls


def data(n, d, seed=3):
    rng = np.random.default_rng(seed)
    X = rng.uniform(0, 10, size=(n, d))
    return X, np.sin(X[:, 0]) + 0.1 * X.sum(axis=1)


# --- construction ------------------------------------------------------------------

def test_one_feature_is_standardised_and_widened_with_a_zero_column():
    X = np.array([[1.0], [2.0], [4.0], [7.0]])
    m = Quantum_SVR(X, [1, 2, 3, 4])
    assert m.x.shape == (4, 2) and m.x.dtype == np.float64
    np.testing.assert_allclose(m.x[:, 0], (X[:, 0] - X.mean()) / X.std())
    assert np.array_equal(m.x[:, 1], np.zeros(4))


@pytest.mark.parametrize("d", [2, 5])
def test_two_or_more_features_become_two_principal_components(d):
    X, y = data(12, d)
    m = Quantum_SVR(X, y)
    want = PCA(n_components=2).fit_transform(StandardScaler().fit_transform(X))
    assert m.x.shape == (12, 2)
    np.testing.assert_allclose(m.x, want, atol=1e-12)
    if d == 2:
        assert not np.allclose(m.x, StandardScaler().fit_transform(X))


def test_the_object_holds_x_and_the_very_y_and_nothing_else():
    y = [3.0, 1.0, 2.0]
    m = Quantum_SVR([[0.0, 1.0], [1.0, 0.0], [2.0, 5.0]], y)
    assert vars(m).keys() == {"x", "y"} and m.y is y
    assert Quantum_SVR.__bases__ == (object,)
    assert Quantum_SVR.__module__ == "velmora_alg.Wendix.Wendix"
    assert {k for k in vars(Quantum_SVR) if not k.startswith("__")} == {
        "cir_real", "dist", "k_kernel", "get_res", "show_res"}
    assert isinstance(vars(Quantum_SVR)["cir_real"], staticmethod)


@pytest.mark.parametrize("x, error", [
    (np.array([1.0, 2.0, 3.0]), ValueError),             # one-dimensional
    (np.empty((0, 2)), ValueError),                      # no rows
    ([["a", "b"], ["c", "d"]], ValueError),              # not numeric
    (np.array([[1.0, 2.0, 3.0]]), ValueError),           # PCA: one sample, two components
])
def test_inputs_refused_by_scikit_learn(x, error):
    with pytest.raises(error):
        Quantum_SVR(x, [0.0] * max(len(x), 1))


@pytest.mark.parametrize("x", [range(2**40), [range(10**12)], [[range(10**7)] * 10**3]])
def test_inputs_too_large_for_memory_are_refused_before_conversion(x):
    with pytest.raises(MemoryError, match="scaling these inputs needs"):
        Quantum_SVR(x, [])
    m = Quantum_SVR([[0.0, 1.0], [1.0, 0.0], [2.0, 5.0]], [1.0, 2.0, 3.0])
    m.y = x
    with pytest.raises(MemoryError, match="training on these targets needs"):
        m.get_res()


def test_y_of_the_wrong_length_is_found_only_when_training():
    m = Quantum_SVR([[0.0, 1.0], [1.0, 0.0], [2.0, 5.0]], [1.0, 2.0])
    with pytest.raises(ValueError):
        m.get_res()


# --- get_res -----------------------------------------------------------------------

@pytest.mark.parametrize("d", [1, 2, 5])
def test_get_res_predicts_the_training_inputs_as_svr_with_this_kernel(d):
    X, y = data(20, d)
    y = y.tolist()
    m = Quantum_SVR(X, y)
    y_ppp, y_back = m.get_res()
    assert y_back is y
    assert isinstance(y_ppp, np.ndarray) and y_ppp.shape == (20,) and y_ppp.dtype == np.float64
    # The same kernel matrix precomputed (with one feature the kernel is
    # singular, and libsvm's solution moves with rounding-level changes).
    K = m.k_kernel(m.x, m.x)
    np.testing.assert_allclose(K, kernel(m.x, m.x), atol=1e-12)
    want = SVR(kernel="precomputed", gamma=0.1).fit(K, y).predict(K)
    np.testing.assert_allclose(y_ppp, want, atol=1e-12)


def test_get_res_trains_afresh_and_reads_the_current_attributes():
    X, y = data(10, 2)
    m = Quantum_SVR(X, y)
    first, _ = m.get_res()
    m.y = -np.asarray(y)
    second, y_back = m.get_res()
    assert y_back is m.y
    assert not np.allclose(first, second)


# --- show_res ----------------------------------------------------------------------

def surface_and_points(fig):
    (ax,) = fig.axes
    points = [c for c in ax.collections if type(c).__name__ == "Path3DCollection"]
    surfaces = [c for c in ax.collections if type(c).__name__ == "Poly3DCollection"]
    return ax, points, surfaces


def test_show_res_draws_the_expected_figure_with_agg(shown):
    X, y = data(15, 2)
    m = Quantum_SVR(X, y)
    before = set(plt.get_fignums())
    assert m.show_res() is None
    assert len(shown) == 1
    (num,) = set(plt.get_fignums()) - before
    fig = plt.figure(num)
    assert shown[0] is fig
    assert tuple(fig.get_size_inches()) == (10.0, 7.0)
    ax, points, surfaces = surface_and_points(fig)
    assert ax.name == "3d"
    assert ax.get_title() == "SVR with 2-Dimensional Input"
    assert (ax.get_xlabel(), ax.get_ylabel(), ax.get_zlabel()) == ("X[:, 0]", "X[:, 1]", "y")
    assert ax.get_legend() is None
    assert len(points) == 1 and len(surfaces) == 1
    assert points[0].get_label() == "data"
    assert surfaces[0].get_label() == "SVR prediction"
    assert np.allclose(points[0].get_facecolor()[0][:3], matplotlib.colors.to_rgb("darkorange"))
    # the surface is shaded: every face a darker or lighter navy
    faces = surfaces[0].get_facecolor()
    assert np.all(faces[:, :2] == 0.0) and np.all(faces[:, 2] > 0.0)
    np.testing.assert_allclose(faces[:, 3], 0.5)
    xs, ys, zs = points[0]._offsets3d
    np.testing.assert_allclose(xs, m.x[:, 0])
    np.testing.assert_allclose(ys, m.x[:, 1])
    np.testing.assert_allclose(zs, y)
    fig.canvas.draw()   # renders with Agg


def test_surface_spans_the_features_on_a_30_by_30_grid(shown, monkeypatch):
    from mpl_toolkits.mplot3d import Axes3D

    X, y = data(12, 2)
    m = Quantum_SVR(X, y)
    calls = {}
    for name in ("scatter", "plot_surface"):
        real = getattr(Axes3D, name)

        def spy(self, *args, _real=real, _name=name, **kwargs):
            calls[_name] = (args, kwargs)
            return _real(self, *args, **kwargs)

        monkeypatch.setattr(Axes3D, name, spy)
    m.show_res()
    (px, py, pz), kw = calls["scatter"]
    assert kw == {"color": "darkorange", "label": "data"} and pz is y
    np.testing.assert_array_equal(px, m.x[:, 0])
    np.testing.assert_array_equal(py, m.x[:, 1])
    (X0, X1, Z), kw = calls["plot_surface"]
    assert kw == {"color": "navy", "alpha": 0.5, "label": "SVR prediction"}
    assert X0.shape == X1.shape == Z.shape == (30, 30)
    np.testing.assert_array_equal(X0[0], np.linspace(m.x[:, 0].min(), m.x[:, 0].max(), 30))
    np.testing.assert_array_equal(X1[:, 0], np.linspace(m.x[:, 1].min(), m.x[:, 1].max(), 30))
    grid = np.c_[X0.ravel(), X1.ravel()]
    K = m.k_kernel(m.x, m.x)
    want = SVR(kernel="precomputed").fit(K, y).predict(m.k_kernel(grid, m.x)).reshape(30, 30)
    np.testing.assert_allclose(Z, want, atol=1e-12)
    np.testing.assert_allclose(m.k_kernel(grid[::97], m.x), kernel(grid[::97], m.x), atol=1e-12)


def test_one_feature_gives_a_degenerate_surface_and_two_calls_two_figures(shown):
    m = Quantum_SVR(np.array([[1.0], [3.0], [2.0], [5.0]]), [1.0, 0.0, 2.0, 1.0])
    before = len(plt.get_fignums())
    m.show_res()
    m.show_res()
    assert len(plt.get_fignums()) == before + 2 and len(shown) == 2
    _, points, _ = surface_and_points(plt.gcf())
    assert np.array_equal(points[0]._offsets3d[1], np.zeros(4))
    plt.gcf().canvas.draw()


def test_training_errors_come_before_any_figure(shown):
    m = Quantum_SVR([[0.0, 1.0], [1.0, 0.0], [2.0, 5.0]], [1.0])
    before = plt.get_fignums()
    with pytest.raises(ValueError):
        m.show_res()
    assert plt.get_fignums() == before and shown == []


# --- the demonstration ---------------------------------------------------------------

def test_demonstration_defines_its_names_and_shows_one_figure(shown, monkeypatch):
    monkeypatch.delenv("DISPLAY", raising=False)
    monkeypatch.delenv("WAYLAND_DISPLAY", raising=False)
    names = {}
    assert wendix._demonstration(names) is None
    assert names.keys() == {"n_samples", "n_features", "X", "y"}
    assert names["n_samples"] == 100 and names["n_features"] == 2
    X = names["X"]
    assert X.shape == (100, 2) and X.min() >= 0.0 and X.max() < 10.0
    np.testing.assert_allclose(names["y"], 2 * np.sin(X[:, 0]) + 1.5 * np.cos(X[:, 1]))
    assert len(shown) == 1 and matplotlib.get_backend().lower() == "agg"
    assert shown[0].axes[0].get_title() == "SVR with 2-Dimensional Input"


def test_demonstration_takes_a_dict():
    with pytest.raises(TypeError, match=r"expected dict, got list"):
        wendix._demonstration([])


def headless_env():
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "MPLBACKEND")}
    env["PYTHONWARNINGS"] = "error"
    return env


def test_started_as_main_program_runs_without_any_warning():
    done = subprocess.run([sys.executable, "-W", "error", "-m", "velmora_alg.Wendix.Wendix"],
                          capture_output=True, text=True, env=headless_env(), timeout=300)
    assert (done.returncode, done.stdout, done.stderr) == (0, "", "")


def test_package_loads_the_module_lazily_and_run_module_leaves_the_names():
    script = """
import runpy, sys
import velmora_alg.Wendix as package
assert "velmora_alg.Wendix.Wendix" not in sys.modules
names = runpy.run_module("velmora_alg.Wendix.Wendix", run_name="__main__")
assert names["X"].shape == (100, 2) and names["n_samples"] == 100
import matplotlib.pyplot as plt
assert plt.get_fignums() == [1]
assert package.Quantum_SVR is sys.modules["velmora_alg.Wendix.Wendix"].Quantum_SVR
assert "Quantum_SVR" in dir(package)
print("ok")
"""
    done = subprocess.run([sys.executable, "-W", "error", "-c", script], capture_output=True, text=True,
                          env=headless_env(), timeout=300)
    assert (done.returncode, done.stdout, done.stderr) == (0, "ok\n", "")
