"""CPUQVM runs: exact and sampled result formats, statistics and seeding."""

import itertools

import numpy as np
import pytest

import velmora3.core as core
from dense_reference import circuit_operator, random_gate
from velmora3.core import CPUQVM, H, QCircuit, QProg, RY, X, measure


def run(prog, shots=1, seed=None):
    qvm = CPUQVM() if seed is None else CPUQVM(seed=seed)
    qvm.run(prog, shots)
    return qvm.result()


def random_state_circuit(seed, n):
    rng = np.random.default_rng(seed)
    c = QCircuit()
    for q in range(n):
        c << RY(q, rng.uniform(0.3, 2.8))
    for _ in range(6 * n):
        c << random_gate(rng, n)
    return c


def marginal(probs, n, qubits):
    """Distribution of the values of `qubits` (first = bit 0) from a full distribution."""
    out = np.zeros(2 ** len(qubits))
    for i, p in enumerate(probs):
        out[sum(((i >> q) & 1) << j for j, q in enumerate(qubits))] += p
    return out


def key(value, k):
    """The dict key of an outcome value: the first listed qubit (bit 0) is the last character."""
    return "".join("1" if (value >> j) & 1 else "0" for j in reversed(range(k)))


@pytest.mark.parametrize(
    "qubits, expected",
    [
        ([0, 1], {"00": 0, "01": 1, "10": 0, "11": 0}),
        ([1, 0], {"00": 0, "01": 0, "10": 1, "11": 0}),
        ([2, 0], {"00": 0, "01": 0, "10": 1, "11": 0}),
        ([0, 2, 1], {"000": 0, "001": 1, "010": 0, "011": 0, "100": 0, "101": 0, "110": 0, "111": 0}),
        ([1], {"0": 1, "1": 0}),
    ],
)
def test_exact_prob_dict_lists_every_outcome_in_order(qubits, expected):
    result = run(QProg(3) << X(0))
    d = result.get_prob_dict(qubits)
    assert list(d) == list(expected) and d == expected
    assert all(type(k) is str for k in d) and all(type(v) is float for v in d.values())
    assert result.get_prob_list(qubits) == [expected[key(v, len(qubits))] for v in range(2 ** len(qubits))]


@pytest.mark.parametrize("qubits", [[0, 1, 2, 3, 4], [4, 0], [3, 1, 4], [2], [4, 3, 2, 1, 0]])
def test_exact_results_match_reference(qubits):
    n = 5
    c = random_state_circuit(11, n)
    probs = np.abs(circuit_operator(c.gates(), n)[:, 0]) ** 2
    result = run(QProg(n) << c)
    expected = marginal(probs, n, qubits)
    np.testing.assert_allclose(result.get_prob_list(qubits), expected, atol=1e-12)
    d = result.get_prob_dict(qubits)
    assert list(d) == [key(v, len(qubits)) for v in range(len(expected))]
    np.testing.assert_allclose(list(d.values()), expected, atol=1e-12)


def test_qubits_query_accepts_tuple_array_and_single_int():
    result = run(QProg(2) << X(1))
    assert result.get_prob_list((1, 0)) == result.get_prob_list(np.array([1, 0])) == [0, 1, 0, 0]
    assert result.get_prob_dict(1) == {"0": 0, "1": 1}


@pytest.mark.parametrize("qubits", [[0, 1, 2], [2, 0], [1]])
def test_sampled_frequencies_follow_exact_probabilities(qubits):
    n, shots = 3, 20000
    c = random_state_circuit(5, n)
    exact = np.array(run(QProg(n) << c).get_prob_list(qubits))
    result = run(QProg(n) << c << measure(list(range(n)), list(range(n))), shots)
    freq = np.array(result.get_prob_list(qubits))
    # Six standard deviations of a binomial frequency, plus room for p near 0.
    bound = 6 * np.sqrt(exact * (1 - exact) / shots) + 1e-3
    assert np.all(np.abs(freq - exact) <= bound), (freq, exact)
    d = result.get_prob_dict(qubits)
    assert list(d) == sorted(d) and d == {key(v, len(qubits)): freq[v] for v in range(len(freq)) if freq[v] > 0}


def test_few_shot_runs_follow_exact_probabilities():
    # Runs with no more shots than outcomes take the sorted-uniform sampler;
    # many of them together must still follow the distribution.
    n, shots, runs = 3, 8, 2000
    c = random_state_circuit(7, n)
    exact = np.array(run(QProg(n) << c).get_prob_list(list(range(n))))
    prog = QProg(n) << c << measure(list(range(n)), list(range(n)))
    qvm = CPUQVM(seed=11)
    total = np.zeros(2**n)
    for _ in range(runs):
        qvm.run(prog, shots)
        for bits, count in qvm.result().get_counts().items():
            total[int(bits, 2)] += count
    freq = total / (shots * runs)
    bound = 6 * np.sqrt(exact * (1 - exact) / (shots * runs)) + 1e-3
    assert np.all(np.abs(freq - exact) <= bound), (freq, exact)


def test_sampled_results_only_list_outcomes_that_occurred():
    # (|00> + |11>)/sqrt2 on qubits 0 and 2; qubit 1 stays 0.
    prog = QProg(3) << H(0) << core.CNOT(0, 2) << measure([0, 1, 2], [0, 1, 2])
    result = run(prog, 1000)
    d = result.get_prob_dict([0, 1, 2])
    assert list(d) == ["000", "101"]
    assert sum(d.values()) == pytest.approx(1.0)
    counts = result.get_counts()
    assert list(counts) == ["000", "101"] and sum(counts.values()) == 1000
    assert all(type(v) is int for v in counts.values())
    assert d["101"] == counts["101"] / 1000
    lst = result.get_prob_list([2, 1, 0])
    assert lst[0] + lst[5] == pytest.approx(1.0) and lst[1] == lst[2] == lst[3] == lst[4] == lst[6] == lst[7] == 0


def test_zero_probability_outcomes_never_sampled():
    # Amplitudes only on 1 and 6 of 3 qubits, with a tiny weight on 6.
    prog = QProg(3) << X(0) << RY(1, 0.02) << core.CNOT(1, 2) << core.CNOT(1, 0) << measure([0, 1, 2], [0, 1, 2])
    counts = run(prog, 100000).get_counts()
    assert set(counts) <= {"001", "110"} and counts["001"] > 99000


@pytest.mark.parametrize(
    "qubits, cbits, expected",
    [
        ([0, 1], [0, 1], "01"),
        ([0, 1], [1, 0], "10"),
        ([1, 0], [0, 1], "10"),
        ([0, 2], [0, 5], "01"),
        ([2, 1, 0], [0, 1, 2], "100"),
        ([0], [3], "1"),
    ],
)
def test_counts_keys_are_classical_bits_highest_first(qubits, cbits, expected):
    # X on qubit 0 only: a classical bit reads 1 exactly when it holds qubit 0.
    result = run(QProg(3) << X(0) << measure(qubits, cbits), 10)
    assert result.get_counts() == {expected: 10}


def test_counts_with_partial_measurement_marginalise():
    prog = QProg(3) << H(0) << H(2) << X(1) << measure(2, 0)
    counts = run(prog, 4000).get_counts()
    assert list(counts) == ["0", "1"] and sum(counts.values()) == 4000
    assert abs(counts["1"] - 2000) < 6 * np.sqrt(1000)


def test_per_simulator_seed_reproduces():
    prog = QProg(4) << random_state_circuit(2, 4) << measure([0, 1, 2, 3], [0, 1, 2, 3])
    a = run(prog, 500, seed=42).get_counts()
    core.seed(7)   # the global generator must not matter to a seeded simulator
    b = run(prog, 500, seed=42).get_counts()
    c = run(prog, 500, seed=43).get_counts()
    assert a == b and a != c
    qvm = CPUQVM(seed=42)
    qvm.run(prog, 500)
    qvm.run(prog, 500)   # a seeded simulator's generator moves on from run to run
    assert qvm.result().get_counts() != a


def test_global_seed_reproduces():
    prog = QProg(4) << random_state_circuit(3, 4) << measure([0, 1, 2, 3], [0, 1, 2, 3])

    def two_runs():
        return [run(prog, 500).get_counts() for _ in range(2)]

    core.seed(99)
    first = two_runs()
    core.seed(99)
    assert two_runs() == first
    assert first[0] != first[1]
    core.seed(np.int64(99))
    assert two_runs() == first
    core.seed(100)
    assert two_runs() != first


@pytest.mark.parametrize("seed", [0, 1, 2**64 - 1, 2**70, -5])
def test_any_integer_seed_is_accepted(seed):
    core.seed(seed)
    assert sum(run(QProg(1) << H(0) << measure(0, 0), 10, seed=seed).get_counts().values()) == 10


def test_reseeding_from_entropy():
    core.seed(None)
    prog = QProg(1) << H(0) << measure(0, 0)
    assert sum(run(prog, 10).get_counts().values()) == 10


def test_result_survives_later_runs():
    qvm = CPUQVM(seed=3)
    qvm.run(QProg(1) << X(0), 1)
    first = qvm.result()
    qvm.run(QProg(1), 1)
    assert first.get_prob_list([0]) == [0, 1] and qvm.result().get_prob_list([0]) == [1, 0]


def test_program_without_size_uses_the_qubits_it_touches():
    result = run(QProg() << X(3))
    assert result.get_prob_dict([3, 0]) == {"00": 0, "01": 1, "10": 0, "11": 0}


@pytest.mark.parametrize("shots", [1, 7])
def test_shots_ignored_without_measurements(shots):
    assert run(QProg(2) << H(0), shots).get_prob_list([0]) == pytest.approx([0.5, 0.5])


def test_all_outcome_orders_for_three_qubits():
    for perm in itertools.permutations([0, 1, 2]):
        result = run(QProg(3) << X(perm[0]) << X(perm[1]))   # value 3 on the permuted list
        assert result.get_prob_dict(list(perm))["011"] == 1


@pytest.mark.parametrize("flipped", [[], [0], [2], [0, 1, 2], [1, 2]], ids=str)
def test_basis_states_are_sampled_exactly(flipped):
    prog = QProg(3)
    for q in flipped:
        prog << X(q)
    value = sum(1 << q for q in flipped)
    result = run(prog << measure([0, 1, 2], [0, 1, 2]), 321)
    assert result.get_counts() == {key(value, 3): 321}
    assert result.get_prob_dict([0, 1, 2]) == {key(value, 3): 1.0}


def test_concurrent_runs_match_serial_runs():
    # Runs release the GIL; simulators in different threads must not share state.
    from concurrent.futures import ThreadPoolExecutor

    n = 14
    prog = QProg(n) << random_state_circuit(8, n) << measure(list(range(n)), list(range(n)))

    def counts(seed):
        return run(prog, 3000, seed=seed).get_counts()

    serial = [counts(s) for s in range(8)]
    with ThreadPoolExecutor(4) as pool:
        assert list(pool.map(counts, range(8))) == serial
        # Unseeded simulators share the process-wide generator; they must all still work.
        assert all(sum(c.values()) == 3000 for c in pool.map(lambda _: run(prog, 3000).get_counts(), range(8)))
