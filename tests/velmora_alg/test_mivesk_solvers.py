"""The phase-encoding circuit, the Grover adaptive search solver and the QAOA
solver of velmora_alg.Mivesk."""
import itertools
import math
import types

import numpy as np
import pytest
import sympy as sp

import velmora3.core as core
from dorvane_sim import basis_index, bits_of, read, run
from velmora_alg.Mivesk import Mivesk as mod
from velmora_alg.Mivesk import Mivesk_GAS_dunvel, Mivesk_QAOA, QuadraticBinary

x0, x1, x2 = sp.symbols("x0 x1 x2")
EXAMPLE = -0.5 * x0 * x1 - 0.7 * x0 * x1 + 0.9 * x1 * x2 + 1.3 * x0 - x1 - 0.5 * x2
PI = math.pi


def problem(quadratic, linear, constant):
    return {"quadratic": quadratic, "linear": linear, "constant": constant}


def described(circuit):
    return [(g.name, g.qubits, g.controls, [round(p, 6) for p in g.params]) for g in circuit.gates()]


# --- cir ---------------------------------------------------------------------------

def test_worked_example_gates():
    c = QuadraticBinary(EXAMPLE).cir([0, 1, 2], [3, 4])
    assert described(c) == [
        ("H", [3], [], []), ("H", [4], [], []),
        ("U1", [3], [0], [2.042035]), ("U1", [4], [0], [4.08407]),
        ("U1", [3], [1], [-1.570796]), ("U1", [4], [1], [-3.141593]),
        ("U1", [3], [2], [-0.785398]), ("U1", [4], [2], [-1.570796]),
        ("U1", [3], [0, 1], [-1.884956]), ("U1", [4], [0, 1], [-3.769911]),
        ("U1", [3], [1, 2], [1.413717]), ("U1", [4], [1, 2], [2.827433]),
        ("SWAP", [3, 4], [], []), ("H", [3], [], []), ("CR", [3, 4], [], [-1.570796]), ("H", [4], [], []),
    ]


@pytest.mark.parametrize("prob, phases", [
    (problem(None, None, 0), []),                                  # Hadamards and the inverse transform only
    (problem(None, [0, 0], 3), [([], 3)]),                         # the constant: uncontrolled phases
    (problem([[-1]], [1], 0), []),                                 # b_0 + A_00 = 0: no gate
    (problem([[0, 1], [2, 0]], [0, 0], 0), [([0, 1], 3)]),         # one pair term with 1 + 2
    (problem([[0, 2], [-2, 0]], [0, 0], 0), []),                   # the triangles cancel
    (problem(None, [0.0, -0.0], 0), []),
])
def test_terms(prob, phases):
    m = 2
    c = QuadraticBinary(prob).cir([0, 1][:len(prob["linear"] or [0])], [5, 6])
    u1 = [(g.controls, g.params[0]) for g in c.gates() if g.name == "U1"]
    want = [(ctrl, PI / 2 * 2 ** k * v) for ctrl, v in phases for k in range(m)]
    assert [(ctrl, pytest.approx(a)) for ctrl, a in u1] == want


def test_nan_coefficient_gives_nan_angles():
    q = QuadraticBinary(problem(None, [0], 0))
    q.linear = [math.nan]   # the constructor refuses it; cir reads what it finds
    c = q.cir([0], [1])
    assert math.isnan([g for g in c.gates() if g.name == "U1"][0].params[0])


def test_one_value_qubit_holds_parity():
    q = QuadraticBinary(problem(None, [3, 1], 0))
    c = q.cir([0, 1], [2])
    for x in range(4):
        assert read(basis_index(run(c, 3, bits_of(x, [1, 0]))), [2]) == (3 * (x >> 1) + (x & 1)) % 2


INTEGER_PROBLEMS = [
    problem([[0, 2], [0, 0]], [-1, -1], 0),
    problem([[1, -3, 2], [0, 0, 4], [-1, 0, -2]], [3, -5, 1], -2),
    problem(None, [3, 4, -7], 5),
    problem([[0, -4], [0, 0]], None, -1),
]


@pytest.mark.parametrize("prob", INTEGER_PROBLEMS)
def test_value_written_in_twos_complement(prob):
    """For integer problems the value register reads Q(x) back exactly, sign included."""
    q = QuadraticBinary(prob)
    n, m = q.query_qnumber()
    key, res = list(range(n)), list(range(n, n + m))
    c = q.cir(key, res)
    for x in itertools.product([0, 1], repeat=n):
        out = basis_index(run(c, n + m, dict(zip(key, x))))
        assert read(out, key) == sum(b << k for k, b in enumerate(x))   # variables untouched
        raw = read(out, res)
        value = raw - (1 << m) if raw >> (m - 1) else raw
        assert value == q.function_value(list(x))


def test_minus_one_in_three_qubits():
    c = QuadraticBinary(problem(None, [0], -1)).cir([0], [1, 2, 3])
    assert read(basis_index(run(c, 4)), [1, 2, 3]) == 7


def test_cir_errors():
    q = QuadraticBinary(problem(None, [1, 2], 0))
    with pytest.raises(TypeError, match="Argument 'qubit_list' has incorrect type"):
        q.cir([0, 1], (2, 3))
    with pytest.raises(ValueError, match="量子比特列表不能为空"):
        q.cir([0, 1], [])
    with pytest.raises(IndexError):
        q.cir([0, 1, 4], [2, 3])
    with pytest.raises(ValueError):
        q.cir([0, 2], [2, 3])          # a control on its own target
    with pytest.raises(TypeError):
        q.cir([0, 1], [2, 3], 4)
    # a short variable register encodes only its own variables
    assert len(q.cir([0], [2]).gates()) < len(q.cir([0, 1], [2]).gates())


# --- the oracle ----------------------------------------------------------------------

def test_oracle_structure():
    g = Mivesk_GAS_dunvel(EXAMPLE)
    c = g._flip_oracle_function([0, 1, 2, 3, 4, 5], 0)
    names = [gate.name for gate in c.gates()]
    half = QuadraticBinary(EXAMPLE).cir([0, 1, 2], [3, 4, 5])
    assert names.count("Z") == 1
    z = names.index("Z")
    assert c.gates()[z].qubits == [5]
    assert described(c)[:z] == described(half)
    assert described(c)[z + 1:] == described(half.dagger())


@pytest.mark.parametrize("prob", INTEGER_PROBLEMS)
def test_oracle_marks_exactly_the_values_below_the_threshold(prob):
    g = Mivesk_GAS_dunvel(prob)
    n = len(g.quadratic)
    values = {x: g.function_value(list(x)) for x in itertools.product([0, 1], repeat=n)}
    low = min(values.values())
    for threshold in [low, low + 1, low + 2.0, max(values.values()) + 1]:
        m = g._n_value_function(threshold)
        c = g._flip_oracle_function(list(range(n + m)), threshold)
        for x, value in values.items():
            state = run(c, n + m, dict(zip(range(n), x)))
            index = sum(b << k for k, b in enumerate(x))
            assert abs(abs(state[index]) - 1) < 1e-9             # value register restored
            assert (state[index].real < 0) == (value < threshold), (x, threshold)


def test_value_callbacks():
    g = Mivesk_GAS_dunvel(EXAMPLE)
    assert g._value_function("010") == -1.0 and g._value_function([0, 1, 0]) == -1.0
    assert g._value_function([1, 0, 0]) == -0.5
    assert g._n_value_function(0) == 3
    assert g.init_value == g.constant
    with pytest.raises(ValueError):
        g._value_function("0a0")
    with pytest.raises(ValueError):
        g._value_function("01")


# --- run: what passes to the search -----------------------------------------------------

class Recorder:
    calls = []

    def __init__(self, **kwargs):
        Recorder.calls.append(("init", kwargs))

    def run(self, **kwargs):
        Recorder.calls.append(("run", kwargs))
        return "result"


@pytest.fixture
def recorder(monkeypatch):
    Recorder.calls = []
    monkeypatch.setattr(mod, "GroverAdaptiveSearch", Recorder)
    return Recorder


def test_run_defaults(recorder):
    g = Mivesk_GAS_dunvel(problem(None, [1, -2], 2.5))
    assert g.run() == "result"
    (_, init), (_, call) = recorder.calls
    assert list(init) == ["init_value", "n_index", "oracle_circuit"]
    assert init["init_value"] == 2.5 and init["n_index"] == 2
    assert init["oracle_circuit"] == g._flip_oracle_function
    assert list(call) == ["continue_times", "n_value_function", "value_function", "process_show"]
    assert call["continue_times"] == 5 and call["process_show"] is False
    assert call["value_function"] == g._value_function and call["n_value_function"] == g._n_value_function
    g.run(7, 0, True)
    assert recorder.calls[2][1]["init_value"] == 0 and recorder.calls[3][1]["continue_times"] == 7


@pytest.mark.parametrize("bad, name", [(True, "bool"), (5.0, "float"), (None, "NoneType"), (np.int64(5), "numpy.int64")])
def test_run_refuses_continue_times(recorder, bad, name):
    with pytest.raises(TypeError, match=rf"^Argument 'continue_times' has incorrect type \(expected int, got {name}\)$"):
        Mivesk_GAS_dunvel(EXAMPLE).run(continue_times=bad)
    assert recorder.calls == []


# --- the search itself ------------------------------------------------------------------

def test_example_found_in_at_least_95_of_100_seeded_runs():
    found = 0
    for seed in range(100):
        np.random.seed(seed)
        core.seed(seed)
        found += Mivesk_GAS_dunvel(EXAMPLE).run() == ([[0, 1, 0]], -1.0)
    assert found >= 95


@pytest.mark.parametrize("prob", INTEGER_PROBLEMS + [problem(np.triu(np.arange(16).reshape(4, 4) % 5 - 2, 1),
                                                             np.array([1, -3, 2, -1]), 0)])
def test_search_finds_the_exhaustive_minimum(prob):
    g = Mivesk_GAS_dunvel(prob)
    assert g.run(continue_times=8) == g.miveskbytraversal()


def test_search_is_reproducible_and_prints(capsys):
    g = Mivesk_GAS_dunvel(INTEGER_PROBLEMS[1])
    np.random.seed(3)
    core.seed(3)
    first = g.run(process_show=True)
    lines = capsys.readouterr().out.splitlines()
    np.random.seed(3)
    core.seed(3)
    assert g.run() == first
    assert len(lines) >= 5 and lines[0].startswith("Round 1: rotations ")
    assert all("threshold" in line for line in lines)


# --- the QAOA solver ---------------------------------------------------------------------

def hamiltonian_of(prob, monkeypatch):
    seen = {}

    class Driver:
        def __init__(self, problem):
            seen["H"] = problem

        def run(self, **kwargs):
            seen["run"] = kwargs
            return ["probabilities", "params"]

    real = mod.qaoa
    monkeypatch.setattr(mod, "qaoa", types.SimpleNamespace(QAOA=Driver, p_1=real.p_1))
    assert Mivesk_QAOA(prob).run() == "probabilities"
    return seen


@pytest.mark.parametrize("prob", [EXAMPLE] + INTEGER_PROBLEMS + [problem(None, [2.5], -1)])
def test_hamiltonian_equals_q_on_every_basis_state(prob, monkeypatch):
    seen = hamiltonian_of(prob, monkeypatch)
    q = QuadraticBinary(prob)
    n = len(q.quadratic)
    diag = np.diag(seen["H"].to_matrix(n)).real
    for x in itertools.product([0, 1], repeat=n):
        index = sum(b << (n - 1 - v) for v, b in enumerate(x))   # variable v on qubit n-1-v
        assert diag[index] == pytest.approx(q.function_value(list(x)))
    assert seen["run"] == {"layer": None, "loss_type": "default", "optimize_type": "default",
                           "optimizer": "SLSQP", "optimizer_option": None}


def test_lower_triangle_gives_the_same_hamiltonian(monkeypatch):
    upper = hamiltonian_of(problem([[0, 3], [0, 0]], [1, -1], 0), monkeypatch)["H"]
    lower = hamiltonian_of(problem([[0, 0], [3, 0]], [1, -1], 0), monkeypatch)["H"]
    assert upper == lower


def test_qaoa_example_most_probable_outcome():
    probs = Mivesk_QAOA(EXAMPLE).run(layer=5, optimizer="SLSQP", optimizer_option={"options": {"eps": 1e-3}})
    assert sorted(probs) == ["".join(b) for b in itertools.product("01", repeat=3)]
    assert max(probs, key=probs.get) == "010"
    assert sum(probs.values()) == pytest.approx(1)


@pytest.mark.parametrize("prob, best", [
    (problem(None, [1, -1], 0), "01"),
    (problem([[0, -3], [0, 0]], [1, 1], 0), "11"),
    (problem([[0, 2, 0], [0, 0, 2], [0, 0, 0]], [-1, -1, -1], 0), "101"),
])
def test_qaoa_small_problems(prob, best):
    probs = Mivesk_QAOA(prob).run(layer=3, optimizer="COBYLA")
    assert max(probs, key=probs.get) == best
