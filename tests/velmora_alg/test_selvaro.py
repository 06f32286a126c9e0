"""Module body, swap-test circuit and point-centroid distances of velmora_alg.QKmeans.Selvaro."""
import importlib
import inspect
import math
from fractions import Fraction

import numpy as np
import pytest
from scipy import stats

import velmora3.core as core
from velmora3.core import CPUQVM, QCircuit, QProg, SWAP, U3, H

module = importlib.import_module("velmora_alg.QKmeans.Selvaro")
_SelvaroCircuit = module._SelvaroCircuit
_point_centroid_distances = module._point_centroid_distances

SHOTS = 1024


def angle(v):
    return ((v + 1) * np.pi) / 2


def state(s, t):
    """The qubit state of the value pair (s, t)."""
    theta, phi = angle(t), angle(s)
    return np.array([np.cos(theta / 2), np.exp(1j * phi) * np.sin(theta / 2)])


def exact_distance(point, centroid):
    overlap = np.vdot(state(point[0], point[1]), state(centroid[0], centroid[1]))
    return (1 - abs(overlap) ** 2) / 2


def exact_ancilla_one(theta0, phi0, theta, phi):
    """Exact probability of the ancilla reading 1, from the framework's own gates."""
    prog = QProg(3)
    q = prog.qubits()
    cir = QCircuit()
    cir << H(q[2]) << U3(q[0], theta0, phi0, 0) << U3(q[1], theta, phi, 0)
    cir << SWAP(q[0], q[1]).control(q[2]) << H(q[2])
    prog << cir
    qvm = CPUQVM()
    qvm.run(prog, SHOTS)
    return qvm.result().get_prob_list([q[2]])[1]


def generator_position():
    """A value drawn from the framework's shared generator (advances it)."""
    prog = QProg(1) << H(0) << core.measure(0, 0)
    qvm = CPUQVM()
    qvm.run(prog, 64)
    return qvm.result().get_counts()


# --- module body ----------------------------------------------------------------

def test_namespace_in_load_order():
    names = [k for k in vars(module) if not k.startswith("__")]
    assert names == ["np", "deepcopy", "pi", "CPUQVM", "QCircuit", "QProg", "SWAP", "U3", "H", "measure",
                     "_SelvaroCircuit", "_point_centroid_distances", "Selvaro"]
    assert module.np is np
    assert module.pi is np.pi
    for name in ["CPUQVM", "QCircuit", "QProg", "SWAP", "U3", "H", "measure"]:
        assert getattr(module, name) is getattr(core, name)


def test_subpackage_reexports_the_class():
    package = importlib.import_module("velmora_alg.QKmeans")
    assert package.Selvaro is module.Selvaro
    assert not hasattr(package, "_point_centroid_distances")


@pytest.mark.parametrize("f, signature", [
    (_SelvaroCircuit, "(theta0, phi0, theta, phi)"),
    (_point_centroid_distances, "(point, centroids, k)"),
])
def test_signatures_and_help_texts(f, signature):
    assert str(inspect.signature(f)) == signature
    assert f.__module__ == "velmora_alg.QKmeans.Selvaro"
    assert f.__doc__.startswith(f.__name__ + signature)
    for section in ("Parameters:", "Returns:", "Raises:", "Example:"):
        assert section in f.__doc__


@pytest.mark.parametrize("call", [
    lambda: _SelvaroCircuit(0.1, 0.2, 0.3),
    lambda: _SelvaroCircuit(0.1, 0.2, 0.3, 0.4, 0.5),
    lambda: _point_centroid_distances([0, 0], [[0, 0]]),
    lambda: _point_centroid_distances([0, 0], [[0, 0]], 1, k=1),
    lambda: _point_centroid_distances([0, 0], [[0, 0]], kk=1),
])
def test_arguments_bind_like_python(call):
    with pytest.raises(TypeError):
        call()


def test_arguments_by_name():
    core.seed(3)
    by_position = _point_centroid_distances([0.2, 0.1], [[0.4, -0.5]], 1)
    core.seed(3)
    by_name = _point_centroid_distances(k=1, centroids=[[0.4, -0.5]], point=[0.2, 0.1])
    assert by_position == by_name
    assert _SelvaroCircuit(phi=0.0, theta=0.0, phi0=0.0, theta0=0.0) == {"0": 1.0}


# --- the swap-test circuit --------------------------------------------------------

@pytest.mark.parametrize("angles", [
    (0.0, 0.0, 0.0, 0.0), (math.pi, 0.3, math.pi, 0.3), (1.1, 2.0, 1.1, 2.0), (0, 0, 0, 0),
])
def test_circuit_of_equal_states_never_reads_one(angles):
    assert _SelvaroCircuit(*angles) == {"0": 1.0}


@pytest.mark.parametrize("angles", [
    (0.0, 0.0, math.pi, 0.0), (math.pi / 2, 0.0, math.pi / 2, math.pi), (math.pi, 1.0, 0.0, 2.0),
])
def test_circuit_of_orthogonal_states_reads_one_half_the_time(angles):
    result = _SelvaroCircuit(*angles)
    assert list(result) == ["0", "1"]
    assert sum(result.values()) == pytest.approx(1.0)
    assert all((v * SHOTS).is_integer() for v in result.values())
    assert abs(result["1"] - 0.5) < 5 * math.sqrt(0.25 / SHOTS)


@pytest.mark.parametrize("angles", [
    (0.3, 1.0, 2.0, 0.5), (2.5, -1.0, 0.7, 3.0), (1.0, 0.0, 1.0, math.pi), (0.0, 2.0, 1.3, 0.0),
])
def test_circuit_frequency_matches_the_exact_ancilla_probability(angles):
    p = exact_ancilla_one(*angles)
    theta0, phi0, theta, phi = angles
    a = np.array([np.cos(theta0 / 2), np.exp(1j * phi0) * np.sin(theta0 / 2)])
    b = np.array([np.cos(theta / 2), np.exp(1j * phi) * np.sin(theta / 2)])
    assert p == pytest.approx((1 - abs(np.vdot(a, b)) ** 2) / 2, abs=1e-12)
    ones = [_SelvaroCircuit(*angles).get("1", 0) * SHOTS for _ in range(400)]
    assert abs(np.mean(ones) - SHOTS * p) < 5 * math.sqrt(SHOTS * p * (1 - p) / 400)


def test_circuit_shots_come_from_the_framework_generator():
    core.seed(11)
    first = [_SelvaroCircuit(0.3, 1.0, 2.0, 0.5) for _ in range(5)]
    core.seed(11)
    assert [_SelvaroCircuit(0.3, 1.0, 2.0, 0.5) for _ in range(5)] == first


@pytest.mark.parametrize("bad, error", [
    ("0.5", TypeError), (None, TypeError), (1j, TypeError), (math.nan, ValueError), (math.inf, ValueError),
])
@pytest.mark.parametrize("position", range(4))
def test_circuit_refuses_angles_as_the_gates_do(bad, error, position):
    angles = [0.1, 0.2, 0.3, 0.4]
    angles[position] = bad
    with pytest.raises(error):
        _SelvaroCircuit(*angles)


# --- distances drawn from the exact overlap ----------------------------------------

@pytest.mark.parametrize("point, centroid", [
    ((0.5, -0.2), (0.1, 1.0)), ((-0.7, 0.3), (0.9, -0.4)), ((0.0, 0.0), (0.0, 0.1)), ((1.0, 0.5), (-1.0, 0.5)),
])
def test_distance_has_the_distribution_of_the_circuit(point, centroid):
    """The drawn 1-count and the 3-qubit program's 1-count: the same Binomial(1024, p)."""
    p = exact_distance(point, centroid)
    n = 1500
    drawn = np.array([_point_centroid_distances(point, [centroid], 1)[0] * SHOTS for _ in range(n)])
    circuit = np.array([_SelvaroCircuit(angle(point[1]), angle(point[0]), angle(centroid[1]),
                                        angle(centroid[0])).get("1", 0) * SHOTS for _ in range(n)])
    for counts in (drawn, circuit):
        assert np.all(counts == np.round(counts))
        assert abs(counts.mean() - SHOTS * p) < 5 * math.sqrt(SHOTS * p * (1 - p) / n)
        assert counts.var() == pytest.approx(SHOTS * p * (1 - p), rel=0.15)
    assert stats.ks_2samp(drawn, circuit).pvalue > 1e-3
    # Against the binomial law itself: the counts' quartiles.
    for q in (0.25, 0.5, 0.75):
        assert abs(np.quantile(drawn, q) - stats.binom.ppf(q, SHOTS, p)) <= 2


def test_distances_come_from_the_framework_generator_and_leave_numpy_alone():
    point, centroids = [0.2, -0.3], [[0.5, 0.5], [-0.4, 0.1], [0.9, -0.9], [0.0, 0.3]] * 3
    numpy_state = np.random.get_state()
    core.seed(42)
    first = _point_centroid_distances(point, centroids, 12)
    after_first = generator_position()
    core.seed(42)
    assert _point_centroid_distances(point, centroids, 12) == first
    assert generator_position() == after_first
    core.seed(43)
    assert _point_centroid_distances(point, centroids, 12) != first
    after = np.random.get_state()
    assert numpy_state[0] == after[0] and np.array_equal(numpy_state[1], after[1])
    assert numpy_state[2:] == after[2:]


def test_equal_point_and_centroid_give_integer_zero():
    result = _point_centroid_distances([0.3, -0.6, 5.0], [[0.3, -0.6], [0.3, -0.6, 9.0]], 2)
    assert result == [0, 0]
    assert all(type(d) is int for d in result)


@pytest.mark.parametrize("s0, s1", [(0.0, 0.0), (0.7, -0.3), (-1.0, 1.0), (0.25, 0.9)])
def test_opposite_poles_are_about_one_half_apart(s0, s1):
    d = np.array([_point_centroid_distances([s0, -1], [[s1, 1]], 1)[0] for _ in range(50)])
    assert np.all(d > 0.4) and np.all(d < 0.6)
    assert abs(d.mean() - 0.5) < 5 * math.sqrt(0.25 / SHOTS / 50)


@pytest.mark.parametrize("pole", [-1, 1])
def test_first_entry_does_not_matter_at_the_poles(pole):
    centroids = [[0.1, 0.4], [-0.6, -0.2], [0.9, 0.8]]
    core.seed(5)
    a = _point_centroid_distances([0.3, pole], centroids, 3)
    core.seed(5)
    b = _point_centroid_distances([-0.8, pole], centroids, 3)
    assert a == b


def test_entries_after_the_second_are_never_read():
    centroids = np.array([[0.1, 0.4, 7.0], [-0.6, -0.2, -3.0]])
    core.seed(9)
    a = _point_centroid_distances(np.array([0.2, 0.5, 1.0]), centroids, 2)
    core.seed(9)
    b = _point_centroid_distances([0.2, 0.5, "never read"], [[0.1, 0.4, None], [-0.6, -0.2]], 2)
    assert a == b


def test_k_zero_runs_nothing_and_reads_no_centroid():
    core.seed(8)
    assert _point_centroid_distances([0.1, 0.2], None, 0) == []
    assert _point_centroid_distances([0.1, 0.2], [[0, 0]], -3) == []
    after = generator_position()
    core.seed(8)
    assert generator_position() == after


def test_rows_from_k_on_are_not_read():
    result = _point_centroid_distances([0.1, 0.2], [[0.1, 0.2], [0.5, 0.5], "not a row", None], 2)
    assert len(result) == 2 and result[0] == 0


@pytest.mark.parametrize("point, centroid", [
    ([Fraction(1, 2), Fraction(-1, 5)], [np.float32(0.5), 1]),
    ([np.float64(0.5), np.int64(0)], [True, np.int8(-1)]),
    ((0.5, -0.2), (Fraction(1, 4), np.float64(0.75))),
])
def test_numbers_of_any_kind_encode_as_floats(point, centroid):
    as_floats = [float(v) for v in point], [[float(v) for v in centroid]]
    core.seed(21)
    expected = _point_centroid_distances(*as_floats, 1)
    core.seed(21)
    assert _point_centroid_distances(point, [centroid], 1) == expected


@pytest.mark.parametrize("args, error", [
    (([0.5], [[0.1, 0.2]], 1), IndexError),
    (([0.5, 0.1], [[0.1, 0.2]], 2), IndexError),
    (([0.5, 0.1], [[0.1]], 1), IndexError),
    (([0.5, "x"], [[0.1, 0.2]], 1), TypeError),
    (([None, 0.1], [[0.1, 0.2]], 0), TypeError),
    (([0.5, 0.1], [[0.1, 0.2]], 1.0), TypeError),
    (([0.5, 0.1], [[0.1, 0.2]], "1"), TypeError),
    (([1j, 0.1], [[0.1, 0.2]], 1), TypeError),
    (([math.nan, 0.1], [[0.1, 0.2]], 1), ValueError),
    (([0.5, 0.1], [[0.1, math.inf]], 1), ValueError),
    ((5, [[0.1, 0.2]], 1), TypeError),
])
def test_bad_arguments_raise_the_interpreters_errors(args, error):
    with pytest.raises(error):
        _point_centroid_distances(*args)


def test_complex_entries_fail_only_when_a_circuit_runs():
    assert _point_centroid_distances([1j, 0.1], [[0.1, 0.2]], 0) == []
