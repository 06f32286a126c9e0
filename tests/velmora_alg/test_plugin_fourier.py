"""Fourier transforms and the basis-state loader of velmora_alg.plugin."""
import math

import numpy as np
import pytest

import velmora3.core as core
from velmora3.quantum_info import StateVector
from velmora_alg.plugin import QFT, bind_nonnegative_data, qft

HALF_PI = math.pi / 2
QUARTER_PI = math.pi / 4


def layout(circuit):
    return [(g.name, g.qubits, g.params) for g in circuit.gates()]


def state_after(circuit, width, basis_index):
    prep = core.QCircuit()
    for q in range(width):
        if basis_index >> q & 1:
            prep << core.X(q)
    return StateVector(width).evolve(prep << circuit).ndarray()


def register_index(value, register):
    """State-vector index of the register holding `value` (register[0] is bit 0)."""
    return sum(1 << q for k, q in enumerate(register) if value >> k & 1)


# --- gate layout --------------------------------------------------------------

@pytest.mark.parametrize("builder, qubits, expected", [
    (qft, [7], [("H", [7], [])]),
    (QFT, [7], [("H", [7], [])]),
    (QFT, [0, 1], [("H", [1], []), ("CR", [0, 1], [HALF_PI]), ("H", [0], []), ("SWAP", [0, 1], [])]),
    (QFT, [0, 1, 2], [("H", [2], []), ("CR", [1, 2], [HALF_PI]), ("CR", [0, 2], [QUARTER_PI]), ("H", [1], []),
                      ("CR", [0, 1], [HALF_PI]), ("H", [0], []), ("SWAP", [0, 2], [])]),
    (qft, [0, 1, 2], [("H", [2], []), ("CR", [1, 2], [HALF_PI]), ("CR", [0, 2], [QUARTER_PI]), ("H", [1], []),
                      ("CR", [0, 1], [HALF_PI]), ("H", [0], [])]),
    (QFT, [True, 5], [("H", [5], []), ("CR", [1, 5], [HALF_PI]), ("H", [1], []), ("SWAP", [1, 5], [])]),
])
def test_gate_layout(builder, qubits, expected):
    assert layout(builder(qubits)) == expected


def test_swap_layer_of_an_even_register():
    assert layout(QFT([4, 5, 6, 7]))[-2:] == [("SWAP", [4, 7], []), ("SWAP", [5, 6], [])]
    assert [g.name for g in QFT([4, 5, 6, 7, 8]).gates()].count("SWAP") == 2


@pytest.mark.parametrize("n", [1, 2, 5, 12, 33])
def test_gate_counts_and_exact_angles(n):
    register = list(range(100, 100 + n))
    gates = QFT(register).gates()
    expected = []
    for i in range(n):
        t = register[n - 1 - i]
        expected.append(("H", [t], []))
        for j in range(i + 1, n):
            expected.append(("CR", [register[n - 1 - j], t], [2 * math.pi / 2 ** (j - i + 1)]))
    expected += [("SWAP", [register[i], register[n - 1 - i]], []) for i in range(n // 2)]
    assert [(g.name, g.qubits, g.params) for g in gates] == expected
    assert layout(qft(register)) == expected[: len(expected) - n // 2]


def test_far_angles_are_exact_and_positive():
    register = list(range(40))
    for builder in (qft, QFT):
        corner = builder(register).gates()[39]
        assert corner.qubits == [0, 39]
        assert corner.params == [6.283185307179586 / 2**40] and corner.params[0] > 0


def test_largest_buildable_register_and_overflow_beyond():
    assert len(qft(list(range(1023)))) == 1023 * 1024 // 2
    for builder in (qft, QFT):
        with pytest.raises(OverflowError) as info:
            builder(list(range(1024)))
        assert str(info.value) == "int too large to convert to float"


def test_smallest_angle_is_the_correctly_rounded_quotient():
    # 2π / 2^1023 is subnormal; the float division rounds it once.
    gates = qft(list(range(1023))).gates()
    assert gates[1022].qubits == [0, 1022]
    assert gates[1022].params == [6.283185307179586 / 2**1023]


# --- errors ---------------------------------------------------------------------

@pytest.mark.parametrize("qubits, error, message", [
    ([], ValueError, "量子比特列表不能为空"),
    ([0, -1], ValueError, "量子比特索引不能为负数，第1个元素为-1"),
    (["a", -1], TypeError, "量子比特列表第0个元素必须为整数，而非<class 'str'>"),
    ([-1, "a"], ValueError, "量子比特索引不能为负数，第0个元素为-1"),
    ([0, 2.0], TypeError, "量子比特列表第1个元素必须为整数，而非<class 'float'>"),
    ([np.int32(1)], TypeError, "量子比特列表第0个元素必须为整数，而非<class 'numpy.int32'>"),
    ((0, 1), TypeError, "Argument 'qubit_list' has incorrect type (expected list, got tuple)"),
    (None, TypeError, "Argument 'qubit_list' has incorrect type (expected list, got NoneType)"),
    (np.arange(2), TypeError, "Argument 'qubit_list' has incorrect type (expected list, got numpy.ndarray)"),
])
@pytest.mark.parametrize("builder", [qft, QFT])
def test_fourier_errors(builder, qubits, error, message):
    with pytest.raises(error) as info:
        builder(qubits)
    assert str(info.value) == message


def test_element_test_covers_the_whole_list_before_any_gate():
    # A framework refusal at the first gate would come first if gates were built early.
    with pytest.raises(ValueError, match="第2个元素为-3"):
        QFT([2**40, 0, -3])


@pytest.mark.parametrize("qubits, match", [
    ([3, 3], "CR acts on qubit 3 twice"),
    ([0, 2**40], "too large"),
])
def test_framework_errors_propagate(qubits, match):
    with pytest.raises(ValueError, match=match):
        QFT(qubits)


# --- simulation against the Fourier matrix -------------------------------------

@pytest.mark.parametrize("register", [[0], [0, 1], [0, 1, 2], [2, 0, 1], [1, 3, 0, 2], [0, 1, 2, 3, 4]])
def test_QFT_is_the_fourier_transform(register):
    n = len(register)
    width = max(register) + 1
    dim = 2**n
    circuit = QFT(register)
    for x in range(dim):
        state = state_after(circuit, width, register_index(x, register))
        expected = np.zeros(2**width, dtype=complex)
        for y in range(dim):
            expected[register_index(y, register)] = np.exp(2j * np.pi * x * y / dim) / np.sqrt(dim)
        np.testing.assert_allclose(state, expected, atol=1e-12)


@pytest.mark.parametrize("register", [[0, 1, 2], [3, 0, 2, 1]])
def test_qft_output_stands_in_reversed_order(register):
    n = len(register)
    dim = 2**n
    reversed_register = register[::-1]
    for x in range(dim):
        state = state_after(qft(register), n, register_index(x, register))
        expected = np.zeros(dim, dtype=complex)
        for y in range(dim):
            expected[register_index(y, reversed_register)] = np.exp(2j * np.pi * x * y / dim) / np.sqrt(dim)
        np.testing.assert_allclose(state, expected, atol=1e-12)


def test_QFT_dagger_inverts():
    register = [0, 1, 2, 3]
    circuit = core.QCircuit() << QFT(register) << QFT(register).dagger()
    for x in (0, 5, 15):
        expected = np.zeros(16, dtype=complex)
        expected[x] = 1
        np.testing.assert_allclose(state_after(circuit, 4, x), expected, atol=1e-12)


# --- bind_nonnegative_data ------------------------------------------------------

@pytest.mark.parametrize("value, qubits, expected", [
    (5, [0, 1, 2], [0, 2]),
    (4, [7, 8, 9, 10], [9]),
    (0, [], []),
    (0, [5, 6], []),
    (1, [3], [3]),
    (3, [True, 4], [1, 4]),
    (2**60, list(range(61)), [60]),
])
def test_bind_loads_bits_least_significant_first(value, qubits, expected):
    assert [(g.name, g.qubits) for g in bind_nonnegative_data(value, qubits).gates()] == [("X", [q]) for q in expected]


def test_bind_large_value():
    assert [g.qubits[0] for g in bind_nonnegative_data(2**49 - 1, list(range(49))).gates()] == list(range(49))
    big = 2**200 + 2**7
    assert [g.qubits[0] for g in bind_nonnegative_data(big, list(range(300, 501))).gates()] == [307, 500]


def test_bind_value_zero_still_tests_the_elements():
    with pytest.raises(TypeError, match="第0个元素必须为整数"):
        bind_nonnegative_data(0, ["a"])


@pytest.mark.parametrize("value, qubits, error, message", [
    (5, [0, 1], ValueError, "量子比特数量不足（需要至少3个，实际传入2个）"),
    (1, [], ValueError, "量子比特数量不足（需要至少1个，实际传入0个）"),
    (-1, ["a"], ValueError, "仅支持非负整数，传入value=-1"),
    (-2**80, [0], ValueError, f"仅支持非负整数，传入value={-2**80}"),
    (True, [0], TypeError, "Argument 'value' has incorrect type (expected int, got bool)"),
    (5.0, [0, 1, 2], TypeError, "Argument 'value' has incorrect type (expected int, got float)"),
    (np.int64(5), [0, 1, 2], TypeError, "Argument 'value' has incorrect type (expected int, got numpy.int64)"),
    (None, None, TypeError, "Argument 'value' has incorrect type (expected int, got NoneType)"),
    (5, (0, 1, 2), TypeError, "Argument 'qubit_list' has incorrect type (expected list, got tuple)"),
    (5, [0, -1, 2], ValueError, "量子比特索引不能为负数，第1个元素为-1"),
    (1, [0, "x"], TypeError, "量子比特列表第1个元素必须为整数，而非<class 'str'>"),
])
def test_bind_errors(value, qubits, error, message):
    with pytest.raises(error) as info:
        bind_nonnegative_data(value, qubits)
    assert str(info.value) == message


def test_bind_prepares_the_basis_state():
    register = [2, 0, 3]
    for value in range(8):
        state = StateVector(4).evolve(bind_nonnegative_data(value, register)).ndarray()
        assert abs(state[register_index(value, register)]) == pytest.approx(1.0)
