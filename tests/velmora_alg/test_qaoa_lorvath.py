"""XY mixers, the mixer and initial-state factories and the Dicke/W entry
points of velmora_alg.QAOA.lorvath."""
import doctest
import inspect
import itertools
import math

import numpy as np
import pytest
import scipy.linalg

import velmora3.core as core
import velmora_alg.QAOA as package
from velmora3.core import QCircuit, X
from velmora3.quantum_info import StateVector
from velmora_alg.QAOA import lorvath, olvenn
from velmora_alg.QAOA.lorvath import (complete_xy_mixer, init_d_state, iswap, linear_w_state,
                                      parity_partition_xy_mixer, prepare_dicke_state, xy_mixer)

PUBLIC = ["iswap", "parity_partition_xy_mixer", "complete_xy_mixer", "xy_mixer", "init_d_state",
          "prepare_dicke_state", "linear_w_state"]
HALF_PI = np.pi / 2

XX = np.kron(np.array([[0, 1], [1, 0]]), np.array([[0, 1], [1, 0]]))
YY = np.kron(np.array([[0, -1j], [1j, 0]]), np.array([[0, -1j], [1j, 0]]))


def unitary(circuit, n):
    """The circuit's matrix on n qubits, column j the image of |j>."""
    cols = []
    for j in range(2**n):
        prep = QCircuit()
        for q in range(n):
            if j >> q & 1:
                prep << X(q)
        cols.append(StateVector(n).evolve(prep << circuit).ndarray())
    return np.array(cols).T


def blocks(circuit):
    """The (q1, q2) of each eight-gate XY block, checking the block's gate pattern."""
    gates = circuit.gates()
    assert len(gates) % 8 == 0
    out = []
    for j in range(0, len(gates), 8):
        g = gates[j:j + 8]
        q1, q2 = g[0].qubits[0], g[1].qubits[0]
        assert [x.name for x in g] == ["RX", "RX", "CNOT", "RX", "RZ", "CNOT", "RX", "RX"]
        assert [x.qubits for x in g] == [[q1], [q2], [q1, q2], [q1], [q2], [q1, q2], [q1], [q2]]
        out.append((q1, q2))
    return out


def listing(circuit):
    return [repr(g) for g in circuit.gates()]


def block_angles(circuit):
    gates = circuit.gates()
    return {gates[j + k].params[0] for j in range(0, len(gates), 8) for k in (3, 4)}


# --- module body ------------------------------------------------------------------

def test_namespace_in_load_order():
    names = [k for k in vars(lorvath) if not k.startswith("__")]
    assert names == ["np", "combinations", "QCircuit", "RX", "CNOT", "RZ", "olvenn"] + PUBLIC
    assert lorvath.np is np and lorvath.combinations is itertools.combinations
    for name in ["QCircuit", "RX", "CNOT", "RZ"]:
        assert getattr(lorvath, name) is getattr(core, name)
    assert lorvath.olvenn is olvenn


def test_subpackage_reexports():
    for name in PUBLIC:
        assert getattr(package, name) is getattr(lorvath, name)
    assert package.kettrin_minimize is package.kettrin.kettrin_minimize


@pytest.mark.parametrize("name, signature", [
    ("iswap", "(q1, q2, angle)"),
    ("parity_partition_xy_mixer", "(qlist, beta)"),
    ("complete_xy_mixer", "(qlist, angle)"),
    ("xy_mixer", "(domains, mixer_type='PXY')"),
    ("init_d_state", "(domains, k=1, compress=True)"),
    ("prepare_dicke_state", "(q_list, k, compress=True)"),
    ("linear_w_state", "(q_list, compress=True)"),
])
def test_signatures_and_help(name, signature):
    f = getattr(lorvath, name)
    assert str(inspect.signature(f)) == signature
    assert f.__doc__.startswith(name + signature) and "Example" in f.__doc__


def test_closures_are_named_as_locals():
    mixer = xy_mixer(2)
    init = init_d_state(2)
    assert mixer.__qualname__ == "xy_mixer.<locals>.mixer_circuit" and mixer.__name__ == "mixer_circuit"
    assert init.__qualname__ == "init_d_state.<locals>.init_state_circuit"
    assert mixer.__module__ == init.__module__ == "velmora_alg.QAOA.lorvath"
    assert str(inspect.signature(mixer)) == "(qlist, angle)" and str(inspect.signature(init)) == "(qlist)"
    assert mixer.__doc__ and init.__doc__
    assert xy_mixer(2) is not mixer


def test_argument_errors_are_the_interpreters():
    with pytest.raises(TypeError, match=r"iswap\(\) missing 1 required positional argument: 'angle'"):
        iswap(0, 1)
    with pytest.raises(TypeError, match="unexpected keyword argument 'theta'"):
        complete_xy_mixer([0, 1], theta=1)
    with pytest.raises(TypeError, match=r"mixer_circuit\(\) takes 2 positional arguments but 3 were given"):
        xy_mixer(2)([0, 1], 1, 2)


# --- iswap --------------------------------------------------------------------------

def test_iswap_gate_table():
    gates = iswap(3, 7, 0.3).gates()
    assert [(g.name, g.qubits, g.params) for g in gates] == [
        ("RX", [3], [HALF_PI]), ("RX", [7], [HALF_PI]), ("CNOT", [3, 7], []), ("RX", [3], [0.3]),
        ("RZ", [7], [0.3]), ("CNOT", [3, 7], []), ("RX", [3], [-HALF_PI]), ("RX", [7], [-HALF_PI])]
    assert HALF_PI == 1.5707963267948966


@pytest.mark.parametrize("angle", [0.0, 0.3, -1.1, np.pi / 2, 2.5, 7.0])
def test_iswap_is_the_xy_interaction(angle):
    expected = scipy.linalg.expm(-1j * (angle / 2) * (XX + YY))
    np.testing.assert_allclose(unitary(iswap(0, 1, angle), 2), expected, atol=1e-12)
    # Symmetric in the two qubits.
    np.testing.assert_allclose(unitary(iswap(1, 0, angle), 2), expected, atol=1e-12)


def test_iswap_angle_zero_keeps_eight_gates_and_is_identity():
    c = iswap(0, 1, 0.0)
    assert len(c) == 8
    np.testing.assert_allclose(unitary(c, 2), np.eye(4), atol=1e-12)


def test_iswap_framework_errors():
    with pytest.raises(ValueError):
        iswap(2, 2, 0.1)
    with pytest.raises(TypeError, match="angle"):
        iswap(0, 1, "a")
    with pytest.raises(TypeError):
        iswap(0.5, 1, 0.1)


# --- parity-partition mixer ------------------------------------------------------

PARITY_BLOCKS = {
    2: [(0, 1)],
    3: [(0, 1), (1, 2)],
    4: [(0, 1), (2, 3), (1, 2), (3, 0)],
    5: [(0, 1), (2, 3), (1, 2), (3, 4)],
    6: [(0, 1), (2, 3), (4, 5), (1, 2), (3, 4), (5, 0)],
    7: [(0, 1), (2, 3), (4, 5), (1, 2), (3, 4), (5, 6)],
    8: [(0, 1), (2, 3), (4, 5), (6, 7), (1, 2), (3, 4), (5, 6), (7, 0)],
}


@pytest.mark.parametrize("n", range(2, 9))
def test_parity_mixer_block_order(n):
    qlist = [10 + 3 * i for i in range(n)]
    c = parity_partition_xy_mixer(qlist, 0.25)
    assert blocks(c) == [(qlist[p], qlist[q]) for p, q in PARITY_BLOCKS[n]]
    assert block_angles(c) == {-0.5}
    assert listing(parity_partition_xy_mixer(tuple(qlist), 0.25)) == listing(c)


def test_parity_mixer_small_lists():
    assert len(parity_partition_xy_mixer([], 0.5)) == 0
    assert [(g.name, g.qubits, g.params) for g in parity_partition_xy_mixer([5], 0.5).gates()] == [("RX", [5], [-1.0])]
    c = parity_partition_xy_mixer([3, 7], 0.25)
    assert blocks(c) == [(3, 7)] and block_angles(c) == {-0.5}


def test_mixer_block_angle_is_minus_two_times_the_argument():
    assert block_angles(parity_partition_xy_mixer([0, 1, 2], np.float32(0.1))) == {float(-2 * np.float32(0.1))}
    assert block_angles(complete_xy_mixer([0, 1, 2], 3)) == {-6.0}
    # Anything -2 can multiply: -2 * "ab" is "", which no gate takes.
    assert len(parity_partition_xy_mixer([], "ab")) == 0
    with pytest.raises(TypeError):
        parity_partition_xy_mixer([0, 1], "ab")
    with pytest.raises(TypeError):
        complete_xy_mixer([0, 1], None)


def test_mixer_blocks_are_exp_plus_i_beta():
    beta = 0.37
    expected = scipy.linalg.expm(1j * beta * (XX + YY))
    np.testing.assert_allclose(unitary(parity_partition_xy_mixer([0, 1], beta), 2), expected, atol=1e-12)
    rx = scipy.linalg.expm(1j * beta * np.array([[0, 1], [1, 0]]))
    np.testing.assert_allclose(unitary(parity_partition_xy_mixer([0], beta), 1), rx, atol=1e-12)


def test_mixers_read_qlist_by_len_and_index():
    with pytest.raises(TypeError):
        parity_partition_xy_mixer(5, 0.1)
    with pytest.raises(TypeError):
        complete_xy_mixer(iter([0, 1]), 0.1)
    np.testing.assert_equal(len(complete_xy_mixer(np.arange(4), 0.1)), 48)


# --- complete mixer -----------------------------------------------------------------

COMPLETE_BLOCKS = {
    2: [(0, 1)],
    3: [(0, 1), (0, 2), (1, 2)],
    4: [(0, 1), (2, 3), (0, 2), (1, 3), (0, 3), (1, 2)],
    5: [(0, 1), (2, 3), (0, 2), (1, 3), (0, 4), (0, 3), (1, 2), (1, 4), (2, 4), (3, 4)],
}


def reference_pairs(n):
    k1 = math.ceil(math.log2(n)) if n > 1 else 0
    masks = [sum(1 << j for j in combo) for s in range(1, k1 + 1) for combo in itertools.combinations(range(k1), s)]
    return [(p, p ^ m) for m in masks for p in range(n) if p < (p ^ m) < n]


@pytest.mark.parametrize("n", range(1, 9))
def test_complete_mixer_block_order(n):
    qlist = [20 - 2 * i for i in range(n)]
    c = complete_xy_mixer(qlist, 0.5)
    expected = COMPLETE_BLOCKS.get(n, reference_pairs(n))
    assert expected == reference_pairs(n)
    assert blocks(c) == [(qlist[p], qlist[q]) for p, q in expected]
    assert len(expected) == n * (n - 1) // 2
    assert sorted(expected) == list(itertools.combinations(range(n), 2))


def test_complete_mixer_eight_qubits_in_seven_disjoint_layers():
    pairs = blocks(complete_xy_mixer(list(range(8)), 0.1))
    layers = [pairs[4 * j:4 * j + 4] for j in range(7)]
    assert [a ^ b for a, b in (layer[0] for layer in layers)] == [1, 2, 4, 3, 5, 6, 7]
    assert layers[0] == [(0, 1), (2, 3), (4, 5), (6, 7)]
    assert layers[6] == [(0, 7), (1, 6), (2, 5), (3, 4)]
    for layer in layers:
        assert len({q for pair in layer for q in pair}) == 8


def test_complete_mixer_single_and_empty():
    assert len(complete_xy_mixer([], 0.5)) == 0
    assert len(complete_xy_mixer([5], 0.5)) == 0


def test_huge_lists_are_refused_before_building():
    with pytest.raises(ValueError, match="positions"):
        parity_partition_xy_mixer(range(2**40), 0.1)
    with pytest.raises(ValueError, match="gates"):
        complete_xy_mixer(range(5000), 0.1)
    with pytest.raises(ValueError, match="positions"):
        xy_mixer(None, "CXY")(range(2**40), 0.1)
    assert len(complete_xy_mixer(range(1024), 0.1)) == 8 * 1024 * 1023 // 2


# --- Hamming weight per domain -------------------------------------------------------

def weights(index, domains):
    return tuple(sum(index >> q & 1 for q in d) for d in domains)


@pytest.mark.parametrize("mixer_type", ["PXY", "CXY"])
@pytest.mark.parametrize("domains", [[[0, 1, 2], [3, 4]], [[0, 1, 2, 3, 4]], [[4, 0], [1, 3, 2]], 1])
def test_mixers_keep_the_weight_of_each_domain(mixer_type, domains):
    n = 5
    u = unitary(xy_mixer(domains, mixer_type)(list(range(n)), 0.7), n)
    parts = [list(range(n))] if domains == 1 else domains
    np.testing.assert_allclose(u.conj().T @ u, np.eye(2**n), atol=1e-12)
    moved = 0
    for i in range(2**n):
        for j in range(2**n):
            if abs(u[i, j]) > 1e-12:
                assert weights(i, parts) == weights(j, parts)
                moved += i != j
    assert moved > 0


def test_one_qubit_domains_under_the_parity_mixer_rotate():
    u = unitary(xy_mixer(None)([0, 1], 0.3), 2)
    assert abs(u[1, 0]) > 0.1   # |00> reaches |01>: RX on each qubit


# --- xy_mixer ---------------------------------------------------------------------------

def test_xy_mixer_integer_and_list_domains_agree():
    a = xy_mixer(2, "PXY")([0, 1, 2, 3], np.pi / 2)
    b = xy_mixer([[0, 1], [2, 3]], "PXY")([0, 1, 2, 3], np.pi / 2)
    assert listing(a) == listing(b)
    assert blocks(a) == [(0, 1), (2, 3)] and block_angles(a) == {-np.pi}


def test_xy_mixer_none_domains():
    gates = xy_mixer(None)([4, 5, 6], 0.25).gates()
    assert [(g.name, g.qubits, g.params) for g in gates] == [("RX", [q], [-0.5]) for q in (4, 5, 6)]
    assert len(xy_mixer(None, "CXY")([4, 5, 6], 0.25)) == 0


def test_xy_mixer_integer_rule():
    assert blocks(xy_mixer(2, "CXY")(list(range(6)), 0.1)) == [(0, 1), (0, 2), (1, 2), (3, 4), (3, 5), (4, 5)]
    assert blocks(xy_mixer(3)(list(range(6)), 0.1)) == [(0, 1), (2, 3), (4, 5)]
    mixer = xy_mixer(3)   # the factory raises nothing
    with pytest.raises(ValueError, match="^q_num should be divisible by domains$"):
        mixer([0, 1, 2, 3], 0.1)
    with pytest.raises(ValueError, match="^q_num should be divisible by domains$"):
        xy_mixer(5)([0, 1, 2, 3], 0.1)
    assert len(xy_mixer(-2)([0, 1, 2, 3], 0.1)) == 0
    with pytest.raises(ZeroDivisionError):
        xy_mixer(0)([0, 1, 2, 3], 0.1)
    with pytest.raises(ValueError, match="range"):
        xy_mixer(2)([], 0.1)


@pytest.mark.parametrize("domains", [True, (0, 1), np.int64(2), type("L", (list,), {})([[0, 1]]), "ab", 2.0])
def test_xy_mixer_other_domain_types_give_no_domain(domains):
    assert len(xy_mixer(domains, "nonsense")([0, 1, 2, 3], 0.1)) == 0


def test_xy_mixer_type_is_checked_per_domain():
    mixer = xy_mixer(2, "pxy")
    with pytest.raises(ValueError, match="^mixer_type should be one of PXY or CXY$"):
        mixer([0, 1, 2, 3], 0.1)
    assert len(xy_mixer([], "foo")([0, 1], 0.1)) == 0
    with pytest.raises(ValueError, match="mixer_type"):
        xy_mixer([[0, 1]], None)([0, 1], 0.1)


def test_xy_mixer_positions():
    assert blocks(xy_mixer([[2, 0]])([10, 11, 12], 0.1)) == [(12, 10)]
    assert blocks(xy_mixer([[-1, 0]])([10, 11, 12], 0.1)) == [(12, 10)]
    assert blocks(xy_mixer([range(3)], "CXY")((7, 8, 9), 0.1)) == [(7, 8), (7, 9), (8, 9)]
    with pytest.raises(IndexError):
        xy_mixer([[0, 3]])([10, 11, 12], 0.1)
    with pytest.raises(TypeError):
        xy_mixer([[0, 1.0]])([10, 11, 12], 0.1)
    with pytest.raises(TypeError):
        xy_mixer([5])([10, 11, 12], 0.1)   # a domain that is not iterable
    with pytest.raises(TypeError):
        xy_mixer(None)(7, 0.1)


def test_xy_mixer_holds_domains_by_reference():
    domains = [[0, 1]]
    mixer = xy_mixer(domains)
    assert blocks(mixer([0, 1, 2, 3], 0.1)) == [(0, 1)]
    domains.append([2, 3])
    assert blocks(mixer([0, 1, 2, 3], 0.1)) == [(0, 1), (2, 3)]


# --- init_d_state and the wrappers ---------------------------------------------------

@pytest.fixture
def recorded(monkeypatch):
    calls = []

    def recorder(name):
        def f(*args):
            calls.append((name,) + args)
            return QCircuit() << X(0)
        return f

    monkeypatch.setattr(olvenn, "prepare_dicke_state", recorder("dicke"))
    monkeypatch.setattr(olvenn, "linear_w_state", recorder("w"))
    return calls


def test_init_d_state_calls(recorded):
    c = init_d_state([[0, 1, 2], [3, 4, 5]], 2)(list(range(6)))
    assert recorded == [("dicke", [0, 1, 2], 2, True), ("dicke", [3, 4, 5], 2, True)]
    assert len(c) == 2
    recorded.clear()
    init_d_state(3)(list(range(10, 16)))
    assert recorded == [("w", [10, 11], True), ("w", [12, 13], True), ("w", [14, 15], True)]
    recorded.clear()
    init_d_state(None, compress=False)([7, 8])
    assert recorded == [("w", [7], False), ("w", [8], False)]


@pytest.mark.parametrize("k, kind", [(1.0, "w"), (True, "w"), (1, "w"), (0, "dicke"), (2, "dicke"), (-1, "dicke")])
def test_init_d_state_k_selects_the_state(recorded, k, kind):
    init_d_state(2, k=k)([0, 1, 2, 3])
    assert [call[0] for call in recorded] == [kind, kind]
    if kind == "dicke":
        assert recorded[0][2] is k


def test_init_d_state_rules_and_errors():
    with pytest.raises(ValueError, match=r"^The number of qubits is not divisible by the number of domains\.$"):
        init_d_state(4)([0, 1, 2])
    with pytest.raises(ZeroDivisionError):
        init_d_state(0)([0, 1])
    assert len(init_d_state((0, 1))([0, 1])) == 0
    with pytest.raises(ValueError, match="k must be at most"):
        init_d_state(2, k=3)([0, 1, 2, 3])


def test_init_d_state_prepares_the_states():
    n = 6
    amps = StateVector(n).evolve(init_d_state(2, k=2)(list(range(n)))).ndarray()
    expected = np.zeros(2**n)
    for i in range(2**n):
        if bin(i & 0b111).count("1") == 2 and bin(i >> 3).count("1") == 2:
            expected[i] = 1 / 3
    np.testing.assert_allclose(amps, expected, atol=1e-12)
    amps = StateVector(4).evolve(init_d_state([[3, 1], [0, 2]])([0, 1, 2, 3])).ndarray()
    nonzero = {i for i in range(16) if abs(amps[i]) > 1e-12}
    assert nonzero == {0b1001, 0b1100, 0b0011, 0b0110}


def test_wrappers_forward_unchanged(monkeypatch):
    sentinel = object()
    seen = []
    monkeypatch.setattr(olvenn, "prepare_dicke_state", lambda *a: seen.append(a) or sentinel)
    monkeypatch.setattr(olvenn, "linear_w_state", lambda *a: seen.append(a) or sentinel)
    q = (1, 2)
    assert prepare_dicke_state(q, 1) is sentinel
    assert linear_w_state(q, compress=0) is sentinel
    assert seen == [(q, 1, True), (q, 0)]
    assert seen[0][0] is q


def test_init_state_result_must_be_appendable(monkeypatch):
    monkeypatch.setattr(olvenn, "linear_w_state", lambda *a: "not a circuit")
    with pytest.raises(TypeError):
        init_d_state(1)([0, 1])


def test_wrappers_reach_olvenn():
    amps = StateVector(3).evolve(linear_w_state([0, 1, 2])).ndarray()
    np.testing.assert_allclose(np.abs(amps[[1, 2, 4]]), [1 / math.sqrt(3)] * 3)
    assert listing(prepare_dicke_state([0, 1, 2], 2, False)) == listing(olvenn.prepare_dicke_state([0, 1, 2], 2, False))


def test_help_text_examples_run():
    result = doctest.testmod(lorvath, optionflags=doctest.NORMALIZE_WHITESPACE)
    assert result.attempted >= 9 and result.failed == 0


@pytest.mark.parametrize("name", PUBLIC)
def test_help_text_sections(name):
    doc = getattr(lorvath, name).__doc__
    for section in ("Parameters:", "Returns:", "Raises", "Example:"):
        assert section in doc
