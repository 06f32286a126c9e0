"""The QAOA driver velmora_alg.QAOA.qaoa: p_1, circuits, energies and the
optimiser choices."""
import importlib

import numpy as np
import pytest
from scipy.linalg import expm

from velmora3.core import H, QCircuit, RX
from velmora3.hamiltonian import PauliOperator
from velmora_alg.QAOA.qaoa import QAOA, p_1

H2 = 1.0 * p_1(0) - 2.0 * p_1(1) + 0.5 * p_1(0) * p_1(1)   # minimum -2 at qubit 1 set, qubit 0 clear: "10"
METHODS = ["Nelder-Mead", "Powell", "CG", "BFGS", "Newton-CG", "TNC", "COBYLA", "SLSQP", "trust-constr",
           "dogleg", "trust-ncg", "trust-exact", "trust-krylov"]


@pytest.mark.parametrize("q", [0, 1, 3])
def test_p_1_is_the_projector(q):
    op = p_1(q)
    assert isinstance(op, PauliOperator)
    m = op.to_matrix(4)
    want = np.diag([(i >> q) & 1 for i in range(16)])
    np.testing.assert_allclose(m, want)


@pytest.mark.parametrize("bad, error", [(True, TypeError), (-1, ValueError), (1.5, TypeError), ("1", TypeError)])
def test_p_1_errors(bad, error):
    with pytest.raises(error):
        p_1(bad)


def reference_state(h, n, gammas, betas):
    """|+> on every qubit, then exp(-i gamma H) and exp(-i beta X) per qubit, per layer."""
    state = np.full(2 ** n, 2 ** (-n / 2), dtype=complex)
    hm = h.to_matrix(n)
    xs = [np.kron(np.eye(2 ** (n - 1 - q)), np.kron(np.array([[0, 1], [1, 0]]), np.eye(2 ** q))) for q in range(n)]
    for g, b in zip(gammas, betas):
        state = expm(-1j * g * hm) @ state
        for x in xs:
            state = expm(-1j * b * x) @ state
    return state, hm


@pytest.mark.parametrize("h, n", [
    (H2, 2),
    (PauliOperator({"X0 X1": 0.7, "Y0 Y1": -0.4, "Z0 Z1": 0.3}), 2),   # commuting terms, exact layers
    (PauliOperator({"Y0": 1.2, "": 0.5}), 1),
])
def test_result_matches_a_dense_reference(h, n):
    probs, params, energy = QAOA(problem=h).run(layer=2, optimizer="COBYLA", optimizer_option={"options": {"maxiter": 30}})
    state, hm = reference_state(h, n, params[:2], params[2:])
    assert energy == pytest.approx(np.vdot(state, hm @ state).real, abs=1e-9)
    for key, p in probs.items():
        assert p == pytest.approx(abs(state[int(key, 2)]) ** 2, abs=1e-9)
    assert len(probs) == 2 ** n and all(len(k) == n for k in probs)


def test_finds_the_ground_state_and_is_reproducible():
    first = QAOA(problem=H2).run(layer=3)
    probs, params, energy = first
    assert max(probs, key=probs.get) == "10"
    assert energy < -1.5 and params.shape == (6,)
    again = QAOA(problem=H2).run(layer=3)
    np.testing.assert_array_equal(again[1], params)


@pytest.mark.parametrize("method", METHODS)
def test_every_method(method):
    probs, params, energy = QAOA(problem=H2).run(layer=1, optimizer=method, optimizer_option={"options": {"maxiter": 20}})
    state, hm = reference_state(H2, 2, [0.375], [0.375])   # the linear ramp's first point
    start = np.vdot(state, hm @ state).real
    assert np.isfinite(energy) and energy <= start + 1e-6


def test_bounds_clip_the_parameters():
    bounds = [(0, 0.1), (None, 0.05)]
    for method in ["SLSQP", "CG", "Nelder-Mead"]:
        _, params, energy = QAOA(problem=H2).run(optimizer=method, optimizer_option={"bounds": bounds})
        assert 0 <= params[0] <= 0.1 and params[1] <= 0.05


def test_custom_mixer_and_initial_state():
    calls = []

    def mixer(qubits, beta):
        calls.append((list(qubits), beta))
        c = QCircuit()
        for q in qubits:
            c << RX(q, 2 * beta)
        return c

    def init(qubits):
        c = QCircuit()
        for q in qubits:
            c << H(q)
        return c

    default = QAOA(problem=H2).run(layer=2)
    custom = QAOA(problem=H2, mixer=mixer, init_state=init).run(layer=2)
    np.testing.assert_allclose(custom[1], default[1])
    assert calls and calls[0][0] == [0, 1]


@pytest.mark.parametrize("kwargs, error", [
    ({"layer": 0}, ValueError),
    ({"layer": True}, TypeError),
    ({"layer": 2.0}, TypeError),
    ({"loss_type": "other"}, ValueError),
    ({"optimize_type": None}, ValueError),
    ({"optimizer": "Adam"}, ValueError),
    ({"optimizer": 3}, TypeError),
    ({"optimizer_option": []}, TypeError),
    ({"optimizer_option": {"maxiter": 3}}, ValueError),
    ({"optimizer_option": {"options": 3}}, TypeError),
    ({"optimizer_option": {"bounds": [(0, 1)]}}, ValueError),
    ({"optimizer_option": {"bounds": [(1, 0), (0, 1)]}}, ValueError),
])
def test_run_errors(kwargs, error):
    with pytest.raises(error):
        QAOA(problem=H2).run(**kwargs)


@pytest.mark.parametrize("problem, mixer, error", [
    ({"Z0": 1}, None, TypeError),
    (PauliOperator({"Z0": 1j}), None, ValueError),
    (PauliOperator({"Z21": 1.0}), None, ValueError),
    (H2, lambda q, b: "circuit", TypeError),
])
def test_problem_errors(problem, mixer, error):
    with pytest.raises(error):
        QAOA(problem=problem, mixer=mixer).run()


def test_kettrin_optimiser():
    pytest.importorskip("velmora_alg.QAOA.kettrin")
    import numpy as np
    np.random.seed(0)
    probs, params, energy = QAOA(problem=H2).run(layer=2, optimizer="KETTRIN",
                                                 optimizer_option={"options": {"maxiter": 60},
                                                                   "bounds": [(-3, 3)] * 4})
    assert params.shape == (4,) and np.all(np.abs(params) <= 3)
    assert sum(probs.values()) == pytest.approx(1)


def test_kettrin_missing_is_an_import_error():
    try:
        importlib.import_module("velmora_alg.QAOA.kettrin")
    except ImportError:
        with pytest.raises(ImportError):
            QAOA(problem=H2).run(optimizer="KETTRIN")
    else:
        pytest.skip("velmora_alg.QAOA.kettrin is installed")
