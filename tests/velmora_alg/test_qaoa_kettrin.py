"""The perturbation minimiser velmora_alg.QAOA.kettrin."""
import doctest
import inspect
import warnings

import numpy as np
import pytest

from velmora_alg.QAOA import kettrin
from velmora_alg.QAOA.kettrin import _check_bounds, _jail_inside, kettrin_minimize

WARNING_LINE = "Warning: empty bounds are treated as no bounds.\n"
DIMENSION_MESSAGE = "Dimension of ``bounds`` does not match the dimension of variable ``x``."


class Recorder:
    """An objective that records every point and returns f(point)."""

    def __init__(self, f=lambda x: float(np.sum(x**2))):
        self.f = f
        self.points = []

    def __call__(self, x, *args):
        self.points.append((np.array(x, copy=True), args))
        return self.f(x)


def run(func=None, x0=(1.0,), **kw):
    func = func or Recorder()
    iterates = []
    x = kettrin_minimize(func, x0, callback=iterates.append, **kw)
    return x, func, iterates


# --- module ---------------------------------------------------------------------------

def test_module_body_and_help():
    assert [k for k in vars(kettrin) if not k.startswith("__")] == [
        "np", "kettrin_minimize", "_check_bounds", "_jail_inside"]
    assert kettrin.np is np
    assert str(inspect.signature(kettrin_minimize)) == (
        "(func, x0, args=(), tol=None, bounds=None, callback=None, **options)")
    doc = kettrin_minimize.__doc__
    for part in ["a / (k + A) ** alpha", "c / k ** gamma", "maxiter", "Example", "a tenth of maxiter",
                 "bounded by `maxiter`", "estimate\nof exactly 0"]:
        assert part in doc
    assert _check_bounds.__doc__ == "Check if the given bounds fits the variables."
    assert _jail_inside.__doc__ == "A jail for x. Make sure elements is always inside the bounds."
    assert str(inspect.signature(_check_bounds)) == "(d, bounds)"
    assert str(inspect.signature(_jail_inside)) == "(x, bounds)"


def test_argument_binding():
    with pytest.raises(TypeError, match="takes from 2 to 6 positional arguments but 7 were given"):
        kettrin_minimize(Recorder(), [1.0], (), None, None, None, 3)
    with pytest.raises(TypeError, match="multiple values for argument 'x0'"):
        kettrin_minimize(Recorder(), [1.0], x0=[2.0])
    x = kettrin_minimize(func=Recorder(), x0=[1.0], args=(), tol=None, bounds=None, callback=None, maxiter=1)
    assert x.shape == (1,)


# --- gains and the step -------------------------------------------------------------

@pytest.mark.parametrize("k, ak, ck", [(1, 0.2360922, 1.0), (2, 0.2240438, 0.9323865),
                                       (10, 0.1647327, 0.7925013), (100, 0.0590312, 0.6280584)])
def test_default_gains(k, ak, ck):
    # A linear objective: every estimate is exactly 1, so each step is -ak,
    # and the two points of iteration k lie ck on either side of the iterate.
    x, func, iterates = run(Recorder(lambda x: float(x[0])), x0=np.array([0.0]))
    path = [0.0] + [float(v[0]) for v in iterates]
    assert path[k - 1] - path[k] == pytest.approx(ak, abs=5e-8)
    xp, xm = func.points[2 * (k - 1)][0][0], func.points[2 * k - 1][0][0]
    assert abs(xp - xm) / 2 == pytest.approx(ck, abs=5e-8)
    assert (xp + xm) / 2 == pytest.approx(path[k - 1], abs=1e-12)


def test_defaults_make_100_iterations_with_signs_from_numpys_generator():
    np.random.seed(7)
    x, func, iterates = run(x0=np.array([0.5, -0.25, 2.0]))
    assert len(iterates) == 100 and len(func.points) == 200
    np.random.seed(7)
    path = [np.array([0.5, -0.25, 2.0])] + iterates
    for k in range(1, 101):
        delta = np.random.choice([-1, 1], size=3)
        xp, xm = func.points[2 * k - 2][0], func.points[2 * k - 1][0]
        ck = 1.0 / k**0.101
        np.testing.assert_allclose(xp, path[k - 1] + ck * delta, rtol=0, atol=1e-15)
        np.testing.assert_allclose(xm, path[k - 1] - ck * delta, rtol=0, atol=1e-15)
    np.testing.assert_array_equal(x, iterates[-1])


@pytest.mark.parametrize("maxiter, iterations", [(1, 1), (0, 1), (-5, 1), (2.5, 3), (3, 3)])
def test_iteration_counts(maxiter, iterations):
    _, func, iterates = run(maxiter=maxiter)
    assert len(iterates) == iterations and len(func.points) == 2 * iterations


def test_one_variable_square():
    for seed in range(4):
        np.random.seed(seed)
        x, _, _ = run(x0=[1.0], maxiter=1)
        np.testing.assert_allclose(x, [0.5278156], atol=1e-7)
        assert x[0] == pytest.approx(1 - 2 * 0.23609222, abs=1e-7)
    x, _, _ = run(x0=[1.0], maxiter=2)
    np.testing.assert_allclose(x, [0.2913080], atol=1e-7)


def test_one_variable_square_with_bounds():
    x, func, _ = run(x0=[1.0], maxiter=1, bounds=[(0.6, 2.0)])
    assert sorted(p[0][0] for p in func.points) == [0.6, 2.0]
    np.testing.assert_array_equal(x, [0.6])


def test_constant_objective_with_tol_stops_after_one_iteration():
    x0 = np.array([5.0, -5.0, 0.5])
    x, func, iterates = run(Recorder(lambda x: 3.0), x0=x0, tol=1e-6, bounds=[(0, 1)])
    assert len(func.points) == 2 and len(iterates) == 1
    np.testing.assert_array_equal(x, [1.0, 0.0, 0.5])
    assert x is not x0


def test_tol_mode_is_bounded_by_maxiter_and_returns_the_last_iterate():
    x, func, iterates = run(Recorder(lambda x: float(x[0])), x0=[0.0], tol=0.0, maxiter=7)
    assert len(iterates) == 7 and len(func.points) == 14
    np.testing.assert_array_equal(x, iterates[-1])
    _, func, _ = run(Recorder(lambda x: float("nan")), x0=[0.0], tol=1e-3, maxiter=4)
    assert len(func.points) == 8


def test_tol_stops_on_the_norm_divided_by_n():
    # Only coordinate 0 is free: its estimate is exactly 1, the fixed ones 0,
    # so norm / n = 1 / 4 (up to rounding).
    bounds = [(-9, 9), (0, 0), (1, 1), (2, 2)]
    f = Recorder(lambda x: float(np.sum(x)))
    run(f, x0=np.zeros(4), bounds=bounds, tol=0.2501, maxiter=50)
    assert len(f.points) == 2
    f = Recorder(lambda x: float(np.sum(x)))
    run(f, x0=np.zeros(4), bounds=bounds, tol=0.2499, maxiter=50)
    assert len(f.points) == 100


# --- options --------------------------------------------------------------------------

@pytest.mark.parametrize("options, text", [
    ({"a": 0}, "Parameter is too small or is less than 0: 0"),
    ({"a": 0, "c": -1}, "Parameter is too small or is less than 0: 0"),
    ({"c": -1, "A": 0}, "Parameter is too small or is less than 0: -1"),
    ({"A": 0, "alpha": -0.5}, "Parameter is too small or is less than 0: 0"),
    ({"alpha": -0.5, "gamma": 0}, "Parameter is too small or is less than 0: -0.5"),
    ({"alpha": 5e-09}, "Parameter is too small or is less than 0: 5e-09"),
    ({"gamma": 9.99e-09}, "Parameter is too small or is less than 0: 9.99e-09"),
])
def test_option_checks(options, text):
    func = Recorder()
    with pytest.raises(ValueError, match=f"^{text}$"):
        kettrin_minimize(func, None, bounds="not looked at", **options)
    assert func.points == []


def test_option_edges():
    run(maxiter=1, a=1e-08, c=1e-08, A=1e-08, alpha=1e-08, gamma=1e-08)
    _, func, _ = run(maxiter=2, max_iter=50, ALPHA=-1)
    assert len(func.points) == 4
    with pytest.raises(TypeError):
        run(a=None)
    with pytest.raises(TypeError):
        run(c="x")
    # maxiter is compared at the first stop test, after one iteration.
    func = Recorder()
    with pytest.raises(TypeError):
        kettrin_minimize(func, [1.0], maxiter=None)
    assert len(func.points) == 2
    func = Recorder()
    with pytest.raises(TypeError):
        kettrin_minimize(func, [1.0], tol="x")
    assert len(func.points) == 2


def test_options_are_used_as_given():
    # a = 0.5 halves the first step; A = 0 makes it a / 1.
    x, _, _ = run(Recorder(lambda x: float(x[0])), x0=[0.0], maxiter=1, a=0.5, A=1e-08)
    assert x[0] == pytest.approx(-0.5 / (1 + 1e-08) ** 0.602)
    _, func, _ = run(x0=[0.0], maxiter=1, c=0.25)
    assert abs(func.points[0][0][0]) == 0.25
    np.random.seed(3)
    a = run(x0=[0.0, 1.0], maxiter=3, options_ignored=1)[0]
    np.random.seed(3)
    b = run(x0=[0.0, 1.0], maxiter=3)[0]
    np.testing.assert_array_equal(a, b)


@pytest.mark.parametrize("maxiter", [float("nan"), float("inf"), np.float64("nan")])
def test_a_maxiter_the_count_never_reaches_is_refused(maxiter):
    func = Recorder()
    with pytest.raises(ValueError, match="maxiter"):
        kettrin_minimize(func, [1.0], maxiter=maxiter)
    assert func.points == []


# --- bounds ---------------------------------------------------------------------------

def test_empty_bounds_warn_once(capsys):
    _, func, _ = run(bounds=[], maxiter=3)
    assert capsys.readouterr().out == WARNING_LINE
    run(bounds=None, maxiter=3)
    assert capsys.readouterr().out == ""


def test_single_pair_bounds_keep_every_point_inside():
    np.random.seed(11)
    x, func, iterates = run(x0=(5, -5, 0.5), bounds=[(0, 1)], maxiter=30)
    for p, _ in func.points:
        assert np.all((0 <= p) & (p <= 1))
    for v in iterates:
        assert np.all((0 <= v) & (v <= 1))
    x, _, _ = run(Recorder(lambda x: 1.0), x0=(5, -5, 0.5), bounds=[(0, 1)], maxiter=1)
    np.testing.assert_array_equal(x, [1, 0, 0.5])


def test_bounds_errors():
    with pytest.raises(IndexError) as info:
        run(x0=[1.0, 2.0, 3.0], bounds=[(0, 1), (0, 1)])
    assert str(info.value) == DIMENSION_MESSAGE
    with pytest.raises(ValueError, match=r"^One of the lower bounds is greater than an upper bound\.$"):
        run(x0=[1.0, 2.0, 3.0], bounds=[(1, 0), (0, 1)])
    with pytest.raises(IndexError) as info:
        run(x0=[1.0, 2.0], bounds=(0, 1))
    assert str(info.value) != DIMENSION_MESSAGE
    with pytest.raises(ValueError):
        run(x0=[1.0, 2.0], bounds=[(0, 1), (0, 1, 2)])


def test_infinite_limits_leave_a_side_open():
    x, _, _ = run(Recorder(lambda x: float(x[0])), x0=[0.0], bounds=[(-np.inf, np.inf)], maxiter=5)
    assert x[0] < -0.5


def test_equal_limits_give_a_zero_estimate():
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        x, func, iterates = run(Recorder(lambda x: float(np.sum(x))), x0=[0.2, 3.0],
                                bounds=[(0, 1), (0.5, 0.5)], maxiter=5)
    assert all(v[1] == 0.5 for v in iterates) and all(p[0][1] == 0.5 for p in func.points)
    # Only the fixed coordinate matters: the estimate is zero, the tol test stops at once.
    x, func, _ = run(Recorder(lambda x: 100.0 * x[1]), x0=[0.2, 3.0], bounds=[(0, 1), (0.5, 0.5)],
                     tol=1e-12, maxiter=50)
    assert len(func.points) == 2
    np.testing.assert_allclose(x, [0.2, 0.5])


# --- arguments and arrays ----------------------------------------------------------

def test_args_are_appended_to_every_call():
    _, func, _ = run(x0=[1.0], args=[2, 3], maxiter=3)
    assert [a for _, a in func.points] == [(2, 3)] * 6
    _, func, _ = run(x0=[1.0], args=iter([4]), maxiter=2)
    assert [a for _, a in func.points] == [(4,), (), (), ()]


def test_x0_is_unchanged_and_iterates_keep_their_values():
    x0 = np.array([1.0, -2.0])
    kept = x0.copy()
    x, _, iterates = run(x0=x0, maxiter=10)
    np.testing.assert_array_equal(x0, kept)
    assert len({id(v) for v in iterates}) == 10
    assert not any(np.array_equal(iterates[i], iterates[i + 1]) for i in range(9))
    assert isinstance(x, np.ndarray) and x.dtype == np.float64


def test_errors_of_func_and_callback_propagate():
    def boom(x):
        raise KeyError("inside")

    with pytest.raises(KeyError, match="inside"):
        kettrin_minimize(boom, [1.0])
    with pytest.raises(KeyError, match="inside"):
        kettrin_minimize(Recorder(), [1.0], callback=boom)
    with pytest.raises(TypeError):
        kettrin_minimize(Recorder(), 5)
    with pytest.raises(ValueError, match="coordinates"):
        kettrin_minimize(Recorder(), range(2**40))


# --- helpers ----------------------------------------------------------------------------

def test_check_bounds(capsys):
    np.testing.assert_array_equal(_check_bounds(3, [(0, 1)]), [[0, 1]] * 3)
    assert _check_bounds(0, [(0, 1)]).shape == (0, 2)
    b = _check_bounds(2, [(0, 1), (2, 2)])
    np.testing.assert_array_equal(b, [[0, 1], [2, 2]])
    assert _check_bounds(2, []) is None
    assert capsys.readouterr().out == WARNING_LINE
    with pytest.raises(ValueError, match="coordinates"):
        _check_bounds(2**60, [(0, 1)])
    with pytest.raises(TypeError):
        _check_bounds(1.5, [(0, 1)])


def test_jail_inside():
    x = np.array([5.0, -5.0, 0.5])
    assert _jail_inside(x, None) is x
    lst = [1, 2]
    assert _jail_inside(lst, None) is lst
    out = _jail_inside(x, np.array([[0, 1]] * 3))
    np.testing.assert_array_equal(out, [1, 0, 0.5])
    assert out is not x


def test_oversized_args_are_refused_before_the_first_call():
    import itertools
    for args in (range(10**8), itertools.count()):
        func = Recorder()
        with pytest.raises(ValueError, match="args holds more than 65536 arguments"):
            kettrin_minimize(func, [1.0], args=args, maxiter=1)
        assert func.points == []
    _, func, _ = run(x0=[1.0], args=tuple(range(100)), maxiter=1)
    assert func.points[0][1] == tuple(range(100))


def test_integer_exponents_give_float_gains():
    # alpha = 2 and A = 10: ak = 1 / 11.0 ** 2 at k = 1.
    x, _, _ = run(Recorder(lambda x: float(x[0])), x0=[0.0], maxiter=1, alpha=2, gamma=1)
    assert x[0] == pytest.approx(-1 / 121)
    # Huge integer exponents overflow at once instead of computing an exact power.
    with pytest.raises(OverflowError):
        kettrin_minimize(Recorder(), [1.0], A=2**70, alpha=2**70, maxiter=1)
    with pytest.raises(OverflowError):
        kettrin_minimize(Recorder(), [1.0], gamma=2**70, maxiter=2)


def test_help_text_examples_run():
    result = doctest.testmod(kettrin, optionflags=doctest.NORMALIZE_WHITESPACE)
    assert result.attempted >= 4 and result.failed == 0


@pytest.mark.parametrize("name", ["kettrin_minimize"])
def test_help_text_sections(name):
    doc = getattr(kettrin, name).__doc__
    for section in ("Parameters:", "Returns:", "Raises", "Example:"):
        assert section in doc
