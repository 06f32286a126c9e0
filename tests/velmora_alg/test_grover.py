"""velmora_alg.Grover: Grover search with a fixed oracle and the Grover
adaptive search."""
import re

import numpy as np
import pytest

import velmora3.core as core
from velmora3.core import CZ, QCircuit, X, Z
from velmora_alg.Grover import Grover, GroverAdaptiveSearch
from velmora_alg.Mivesk import Mivesk_GAS_dunvel


def test_two_qubit_search_is_exact():
    assert Grover(2, QCircuit() << CZ(0, 1)).run(1) == {"11": 64}
    # a callable oracle gets the qubit list
    seen = []

    def oracle(qubits):
        seen.append(qubits)
        return QCircuit() << X(0) << CZ(0, 1) << X(0)

    assert Grover(2, oracle).run(1, shots=10) == {"10": 10}
    assert seen == [[0, 1]]


def test_three_qubit_amplification():
    marked = QCircuit() << Z(2).control([0, 1])
    counts = Grover(3, marked).run(2, shots=1000)
    assert counts.get("111", 0) > 900   # 2 rotations: 94.5%
    assert len(Grover(3, marked).circuit(2).gates()) == 3 + 2 * (1 + 3 + 3 + 1 + 3 + 3)


def test_ancilla_oracle():
    # marks x = 1 through an ancilla prepared in |->
    oracle = QCircuit() << X(1) << core.H(1) << core.CNOT(0, 1) << core.H(1) << X(1)
    assert Grover(1, oracle, n_ancilla=1).circuit(0).gates()[0].name == "H"


@pytest.mark.parametrize("args, error", [
    ((0, QCircuit()), ValueError),
    ((True, QCircuit()), TypeError),
    ((2.0, QCircuit()), TypeError),
    ((2, "oracle"), TypeError),
    ((2, QCircuit() << Z(3)), ValueError),
    ((2, lambda q: 5), TypeError),
    ((30, QCircuit()), ValueError),
])
def test_grover_errors(args, error):
    with pytest.raises(error):
        Grover(*args).run(1)


def test_grover_refuses_bad_counts():
    g = Grover(2, QCircuit() << CZ(0, 1))
    with pytest.raises(ValueError):
        g.run(-1)
    with pytest.raises(ValueError):
        g.run(1, shots=0)


# --- adaptive search -------------------------------------------------------------

def solver(linear, quadratic=None, constant=0):
    return Mivesk_GAS_dunvel({"quadratic": quadratic, "linear": linear, "constant": constant})


def search(g, init_value=0):
    return GroverAdaptiveSearch(init_value=init_value, n_index=len(g.quadratic), oracle_circuit=g._flip_oracle_function)


def test_direct_use():
    g = solver([1, -2])
    assert search(g).run(n_value_function=g._n_value_function, value_function=g._value_function) == ([[0, 1]], -2.0)


def test_no_round_returns_the_start():
    g = solver([1, -2])
    assert search(g, 1.5).run(continue_times=0, n_value_function=g._n_value_function,
                              value_function=g._value_function) == ([], 1.5)


def test_ties_are_all_returned_in_counter_order():
    g = solver([-1, -1, -1], [[0, 2, 2], [0, 0, 2], [0, 0, 0]])
    np.random.seed(0)
    core.seed(0)
    assert g.run(continue_times=6) == ([[0, 0, 1], [0, 1, 0], [1, 0, 0]], -1.0)


def test_schedule_starts_with_no_rotation_and_stays_below_the_limit(capsys):
    n = 6
    rng = np.random.default_rng(2)
    g = Mivesk_GAS_dunvel({"quadratic": np.triu(rng.integers(-2, 3, (n, n)), 1).tolist(),
                           "linear": rng.integers(-2, 3, n).tolist(), "constant": 0})
    result = g.run(continue_times=15, process_show=True)
    assert result == g.miveskbytraversal()
    lines = capsys.readouterr().out.splitlines()
    rotations = [int(re.search(r"rotations (\d+)", line).group(1)) for line in lines]
    assert rotations[0] == 0
    assert max(rotations) <= int(np.ceil(np.sqrt(2 ** n)))
    # 15 rounds without improvement end the search
    thresholds = [line.rsplit("threshold ", 1)[1] for line in lines]
    assert len(set(thresholds[-15:])) == 1 and len(lines) >= 15


@pytest.mark.parametrize("kwargs, error", [
    ({"n_value_function": None}, TypeError),
    ({"value_function": 3}, TypeError),
    ({"continue_times": -1}, ValueError),
    ({"continue_times": 2.0}, TypeError),
    ({"n_value_function": lambda t: 40}, ValueError),
    ({"n_value_function": lambda t: "3"}, TypeError),
])
def test_search_errors(kwargs, error):
    g = solver([1, -2, 3, -1])
    full = {"continue_times": 50, "n_value_function": g._n_value_function, "value_function": g._value_function}
    full.update(kwargs)
    with pytest.raises(error):
        search(g).run(**full)


def test_search_errors_from_the_oracle_and_the_callbacks():
    g = solver([1, -2, 3, -1])
    bad = GroverAdaptiveSearch(init_value=0, n_index=4, oracle_circuit=lambda q, t: None)
    with pytest.raises(TypeError, match="QCircuit"):
        bad.run(continue_times=50, n_value_function=g._n_value_function, value_function=g._value_function)

    def failing(bits):
        raise KeyError("from the callback")

    with pytest.raises(KeyError, match="from the callback"):
        search(g).run(n_value_function=g._n_value_function, value_function=failing)
    with pytest.raises(TypeError):
        GroverAdaptiveSearch(init_value=None, n_index=4, oracle_circuit=g._flip_oracle_function).run(
            n_value_function=g._n_value_function, value_function=g._value_function)
    with pytest.raises(ValueError):
        GroverAdaptiveSearch(init_value=0, n_index=0, oracle_circuit=g._flip_oracle_function).run(
            n_value_function=g._n_value_function, value_function=g._value_function)


@pytest.mark.parametrize("prob, result", [
    # _n_value_function gives 0 qubits here: the search still uses one
    ({"quadratic": None, "linear": [-0.5], "constant": 0}, ([[1]], -0.5)),
    # nothing lies below the first threshold: the best sampled assignment counts
    ({"quadratic": None, "linear": [1, 2], "constant": 0}, ([[0, 0]], 0.0)),
    # values closer than the register's resolution
    ({"quadratic": [[0, 0.3], [0, 0]], "linear": [-0.2, -0.25], "constant": 0.1}, ([[0, 1]], -0.15)),
])
def test_small_and_fractional_problems(prob, result):
    assert Mivesk_GAS_dunvel(prob).run() == result
