"""Quantum feature selection: optimiser, circuit, loss, selection and plots."""
import math

import matplotlib
import numpy as np
import pytest

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

from velmora3.quantum_info import StateVector  # noqa: E402
from velmora_alg.RoVAV import Feature_Selection, KettrinOptimizer, control, plot_bar, plot_loss  # noqa: E402
from velmora_alg.RoVAV import brennik  # noqa: E402


def blocks_of(circuit, select_num):
    """(p, q, theta) per CNOT / controlled-RY / CNOT block, after the X gates."""
    gates = circuit.gates()[select_num:]
    assert len(gates) % 3 == 0
    out = []
    for k in range(0, len(gates), 3):
        first, ry, last = gates[k:k + 3]
        assert (first.name, last.name, ry.name) == ("CNOT", "CNOT", "RY")
        assert first.qubits == last.qubits
        q, p = first.qubits
        assert ry.qubits == [q] and ry.controls == [p]
        out.append((p, q, ry.params[0]))
    return out


def problem(n, seed=0):
    rng = np.random.default_rng(seed)
    q = rng.normal(size=(n, n))
    return (q + q.T) / 2, rng.normal(size=n)


@pytest.mark.parametrize(
    "n, pairs",
    [
        (1, []),
        (2, [(0, 1)]),
        (5, [(0, 1), (2, 3), (1, 2), (3, 4)] * 2),
        (6, [(0, 1), (2, 3), (4, 5), (1, 2), (3, 4)] * 3),
    ],
)
def test_circuit_block_order(n, pairs):
    qbs = [10 + 2 * k for k in range(n)]
    para = [0.01 * (k + 1) for k in range(len(pairs) + 3)]
    circuit = Feature_Selection(np.eye(n), [0] * n, 1).Circuit(qbs, para)
    assert [(g.name, g.qubits) for g in circuit.gates()[:1]] == [("X", [qbs[0]])]
    expected = [(qbs[p], qbs[q], para[b]) for b, (p, q) in enumerate(pairs)]
    assert blocks_of(circuit, 1) == expected


def test_circuit_refusals():
    fs = Feature_Selection(np.eye(3), [0] * 3, 4)
    with pytest.raises(IndexError):
        fs.Circuit([0, 1, 2], [0.0] * 2)
    with pytest.raises(IndexError):
        Feature_Selection(np.eye(4), [0] * 4, 1).Circuit([0, 1, 2, 3], [0.0] * 5)
    with pytest.raises(TypeError):
        Feature_Selection(np.eye(2), [0] * 2, 1.0).Circuit([0, 1], [0.0])
    with pytest.raises(MemoryError):
        Feature_Selection(np.eye(2), [0] * 2, 1).Circuit(range(10**6), [0.0])


@pytest.mark.parametrize("n, k", [(3, 1), (5, 2), (6, 3), (6, 0), (4, 4)])
def test_circuit_preserves_the_number_of_ones(n, k):
    q, u = problem(n)
    fs = Feature_Selection(q, u, k)
    para = np.random.default_rng(n).uniform(0, 2 * np.pi, size=(n // 2) * (n - 1))
    dist = fs.get_theory(para)
    assert list(dist) == [format(i, f"0{n}b") for i in range(2**n)]
    assert sum(dist.values()) == pytest.approx(1.0)
    assert all(p < 1e-12 for key, p in dist.items() if key.count("1") != k)
    # The same state as a direct simulation of the returned circuit.
    amps = StateVector(n).evolve(fs.Circuit(list(range(n)), para)).ndarray()
    assert np.allclose([dist[format(i, f"0{n}b")] for i in range(2**n)],
                       [abs(amps[i]) ** 2 for i in range(2**n)])


def expected_loss(fs, para):
    dist = fs.get_theory(para)
    lin = sum(-(np.array([int(c) for c in s]) @ fs.linear) * p for s, p in dist.items())
    quad = sum(np.array([int(c) for c in s]) @ fs.quadratic @ np.array([int(c) for c in s]) * p for s, p in dist.items())
    return quad - lin, lin, quad


@pytest.mark.parametrize("linear_kind", ["array", "list", "object"])
def test_cal_loss_against_numpy_and_records(linear_kind):
    q, u = problem(5, seed=3)
    linear = {"array": u, "list": list(u), "object": u.astype(object)}[linear_kind]
    fs = Feature_Selection(q, linear, 2)
    para = np.random.default_rng(1).uniform(0, np.pi, size=8)
    res, lin, quad = expected_loss(fs, para)
    assert float(fs.cal_loss(para)) == pytest.approx(float(res), abs=1e-12)
    assert len(fs.l1) == len(fs.l2) == 1
    assert float(fs.l1[0]) == pytest.approx(float(lin)) and float(fs.l2[0]) == pytest.approx(float(quad))


def test_cal_loss_at_zero_angles_is_the_initial_key():
    q, u = problem(4, seed=5)
    fs = Feature_Selection(q, u, 2)
    x = np.array([0, 0, 1, 1])      # key "0011": ones on the first two qubits, the last characters
    assert fs.cal_loss([0.0] * 6) == pytest.approx(x @ q @ x + u @ x)
    assert fs.l1 == [pytest.approx(-(u @ x))]


def test_cal_loss_wrong_sizes_raise_value_error():
    fs = Feature_Selection(np.eye(3), [1.0, 2.0, 3.0, 4.0], 1)
    with pytest.raises((ValueError, IndexError)):
        fs.cal_loss([0.0] * 12)
    fs = Feature_Selection(np.eye(2), [1.0, 2.0, 3.0], 1)
    with pytest.raises(ValueError):
        fs.cal_loss([0.0] * 3)


@pytest.mark.parametrize(
    "dit, select_num, key, top",
    [
        ({"011": 0.1, "101": 0.30004, "110": 0.59996, "111": 0.0}, 2, "110", {"110": 0.6, "101": 0.3, "011": 0.1}),
        ({"01": 0.5, "10": 0.5, "11": 0.0}, 1, "01", {"01": 0.5, "10": 0.5}),
        ({"00": 1.0, "01": 0.0}, 0, "00", {"00": 1.0}),
    ],
)
def test_select_key_ranks_and_rounds(dit, select_num, key, top):
    got_key, got_top = Feature_Selection(np.eye(2), [0, 0], select_num).select_key(dit)
    assert got_key == key and got_top == top and list(got_top) == list(top)


def test_select_key_keeps_ten_and_refuses_none_admissible():
    dit = {format(i, "06b"): (i + 1) / 2080 for i in range(64)}
    key, top = Feature_Selection(np.eye(6), [0] * 6, 3).select_key(dit)
    admissible = sorted((k for k in dit if k.count("1") == 3), key=lambda k: -dit[k])
    assert list(top) == admissible[:10] and key == admissible[0]
    with pytest.raises(StopIteration):
        Feature_Selection(np.eye(2), [0, 0], 2).select_key({"01": 1.0})


def test_get_his_res_is_reproducible_and_records_601_losses():
    q, u = problem(6, seed=2)
    fs = Feature_Selection(q, u, 3)
    ini = np.random.default_rng(4).uniform(0, np.pi, size=18)
    first = fs.get_his_res(ini)
    np.random.seed(99)
    second = fs.get_his_res(ini)
    assert first[0] == second[0] and first[1] == second[1] and first[2] == second[2]
    his, choice, dic = first
    assert len(his) == 201 and all(isinstance(v, float) for v in his)
    assert len(choice) == 6 and sum(choice) == 3 and set(choice) <= {0, 1}
    assert "".join(map(str, choice)) == next(iter(dic))
    assert len(fs.l1) == len(fs.l2) == 1202
    assert his[-1] < his[0]


class Recorder:
    def __init__(self):
        self.calls = []

    def __call__(self, params):
        self.calls.append(params)
        return float(np.sum(np.asarray(params, dtype=float) ** 2))


@pytest.mark.parametrize("max_iters", [0, -3])
def test_optimizer_without_iterations_returns_the_same_object(max_iters):
    rec = Recorder()
    start = np.array([1.0, 2.0])
    params, history = KettrinOptimizer(rec, max_iters=max_iters).optimize(start)
    assert params is start and history == [5.0] and len(rec.calls) == 1


def test_optimizer_one_iteration_follows_the_gains():
    rec = Recorder()
    np.random.seed(5)
    start = np.array([0.5, -0.25, 1.0])
    params, history = KettrinOptimizer(rec, max_iters=1).optimize(start)
    np.random.seed(5)
    delta = np.random.choice([-1, 1], size=3)
    ak, ck = 0.1 / 2**0.602, 0.1 / 2**0.101
    f_plus, f_minus = rec(start + ck * delta), rec(start - ck * delta)
    assert np.allclose(params, start - ak * (f_plus - f_minus) / (2 * ck * delta))
    assert len(rec.calls) == 4 + 2 and len(history) == 2
    assert np.array_equal(start, [0.5, -0.25, 1.0])


def test_optimizer_call_count_list_input_and_reproducibility():
    rec = Recorder()
    np.random.seed(1)
    params, history = KettrinOptimizer(rec, max_iters=50).optimize([1.0, -1.0])
    assert len(rec.calls) == 151 and len(history) == 51
    assert isinstance(rec.calls[0], list) and all(isinstance(c, np.ndarray) for c in rec.calls[1:])
    assert isinstance(params, np.ndarray) and history[-1] < history[0]
    np.random.seed(1)
    again = KettrinOptimizer(Recorder(), max_iters=50).optimize([1.0, -1.0])
    assert np.array_equal(again[0], params) and again[1] == history


def test_optimizer_errors():
    rec = Recorder()
    with pytest.raises(TypeError):
        KettrinOptimizer(rec, max_iters=2.0).optimize(np.zeros(2))
    assert len(rec.calls) == 1
    with pytest.raises(TypeError):
        KettrinOptimizer(rec).optimize(3.0)
    opt = KettrinOptimizer(rec, 1, 2, 3, 4, 5)
    assert [opt.a, opt.c, opt.alpha, opt.beta, opt.max_iters] == [1, 2, 3, 4, 5]


def test_control_is_a_controlled_ry():
    g = control([0, 2], 1, 0.5)
    assert (g.name, g.qubits, g.controls, g.params) == ("RY", [1], [0, 2], [0.5])
    with pytest.raises(ValueError):
        control(1, 1, 0.5)


@pytest.fixture
def shown(monkeypatch):
    """What each plt.show() call had on the current figure: bars and lines."""
    seen = []

    def show():
        (axes,) = plt.gcf().axes
        seen.append({
            "colors": [matplotlib.colors.to_hex(p.get_facecolor()) for p in axes.patches],
            "heights": [p.get_height() for p in axes.patches],
            "lines": [(list(line.get_xdata()), list(line.get_ydata())) for line in axes.get_lines()],
        })

    monkeypatch.setattr(brennik.plt, "show", show)
    return seen


def test_plot_bar_highlights_the_first_maximum(shown):
    plot_bar({"a": 0.2, "b": 0.5, "c": 0.5})
    assert shown[0]["colors"] == ["#0000ff", "#ff0000", "#0000ff"]
    assert shown[0]["heights"] == [0.2, 0.5, 0.5]
    assert plt.gcf().axes == []
    plot_bar({"only": 1.0})
    assert shown[1]["colors"] == ["#ff0000"]
    with pytest.raises(ValueError):
        plot_bar({})


def test_plot_loss_draws_against_step_numbers(shown):
    los = [math.exp(-k / 50) for k in range(201)]
    plot_loss(los)
    assert shown[0]["lines"] == [(list(range(1, 202)), los)]
    assert plt.gcf().axes == []
