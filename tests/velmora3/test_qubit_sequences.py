"""Every entry point that takes qubits accepts any kind of sequence of them
(tuples, numpy arrays of every integer dtype, strided, big-endian, 0-d and
2-D arrays, ranges, array.array) with the same result as the equivalent list,
or refuses it with a clean TypeError or ValueError: never a crash, never a
different answer."""
import array

import numpy as np
import pytest
from hypothesis import given
from hypothesis import strategies as st

from fuzz_support import FUZZ_SETTINGS
from velmora3.core import CNOT, CPUQVM, RY, H, QCircuit, QProg, Encode, measure
from velmora_alg.Dorvane import (int_comparator, interpolation_comparator, qft_comparator, qft_qubit_comparator,
                                 qubit_comparator)
from velmora_alg.plugin import QFT, apply_QGate, bind_nonnegative_data, hadamard_circuit, measure_all, qft

INTEGER_DTYPES = ["int8", "int16", "int32", "int64", "uint8", "uint16", "uint32", "uint64",
                  ">i2", ">i4", ">i8", ">u4", ">u8", "<i4"]
ARRAY_CODES = ["b", "B", "h", "H", "i", "I", "l", "L", "q", "Q", "d"]


def _exact_result():
    prog = QProg(10)
    for q in range(10):
        prog << RY(q, 0.3 + 0.1 * q)
    qvm = CPUQVM()
    qvm.run(prog, 1)
    return qvm.result()


def _sampled_result():
    prog = QProg(10)
    for q in range(10):
        prog << RY(q, 0.5 + 0.1 * q)
    qvm = CPUQVM(seed=5)
    qvm.run(prog << measure(list(range(10)), list(range(10))), 200)
    return qvm.result()


EXACT = _exact_result()
SAMPLED = _sampled_result()


def _gates(circuit):
    return [repr(g) for g in circuit.gates()]


def _encode(q):
    enc = Encode()
    size = 2 ** len(q)
    enc.amplitude_encode(q, np.full(size, size**-0.5))
    return _gates(enc.get_circuit())


def _ancillas(q):
    return [10 + k for k in range(len(q))]


# Each entry point as a function of one qubit sequence q (qubits 0..9).
ENTRY_POINTS = {
    "measure-qubits": lambda q: repr(measure(q, list(range(len(q))))),
    "measure-cbits": lambda q: repr(measure(list(range(len(q))), q)),
    "gate-control": lambda q: repr(H(20).control(q)),
    "circuit-control": lambda q: _gates((QCircuit() << H(20) << CNOT(20, 21)).control(q)),
    "prob-dict": lambda q: EXACT.get_prob_dict(q),
    "prob-list": lambda q: EXACT.get_prob_list(q),
    "prob-dict-sampled": lambda q: SAMPLED.get_prob_dict(q),
    "prob-list-sampled": lambda q: SAMPLED.get_prob_list(q),
    "amplitude-encode": _encode,
    "int-comparator": lambda q: _gates(int_comparator(3, q, _ancillas(q), "geq", True)),
    "interpolation-comparator": lambda q: _gates(interpolation_comparator(2.5, q, _ancillas(q), "g")),
    "qubit-comparator-first": lambda q: _gates(qubit_comparator(q, [10, 11], [12, 13, 14, 15], "geq")),
    "qubit-comparator-second": lambda q: _gates(qubit_comparator([10, 11], q, [12, 13, 14, 15], "s")),
    "qft-comparator": lambda q: _gates(qft_comparator(2, q, [20], "geq")),
    "qft-qubit-comparator-first": lambda q: _gates(qft_qubit_comparator(q, [10, 11], [20], "g")),
    "qft-qubit-comparator-second": lambda q: _gates(qft_qubit_comparator([10, 11], q, [20], "seq")),
    "hadamard-circuit": lambda q: _gates(hadamard_circuit(q)),
    "apply-qgate": lambda q: _gates(apply_QGate(q, H)),
    "measure-all": lambda q: repr(measure_all(q, list(range(len(q)))).measurements()),
    "qft": lambda q: _gates(qft(q)),
    "QFT": lambda q: _gates(QFT(q)),
    "bind-nonnegative-data": lambda q: _gates(bind_nonnegative_data(5, q)),
}


def outcome(entry, q):
    try:
        return ("ok", ENTRY_POINTS[entry](q))
    except Exception as error:   # compared by class: the same refusal as the list gets
        return ("error", type(error).__name__)


@st.composite
def sequence_kinds(draw):
    """(sequence, its equivalent list): the same qubits in another container."""
    qubits = draw(st.lists(st.integers(0, 9), max_size=4, unique=True))
    kind = draw(st.sampled_from(["tuple", "array", "strided", "0-d", "2-D-row", "2-D-column", "range",
                                 "array.array"]))
    if kind == "tuple":
        return tuple(qubits), qubits
    if kind == "array":
        return np.array(qubits, dtype=draw(st.sampled_from(INTEGER_DTYPES))), qubits
    if kind == "strided":
        spread = np.array([x for q in qubits for x in (q, 99)], dtype=draw(st.sampled_from(INTEGER_DTYPES)))
        return spread[::2], qubits
    if kind == "0-d":
        value = qubits[0] if qubits else 0
        return np.array(value, dtype=draw(st.sampled_from(INTEGER_DTYPES))), value
    if kind.startswith("2-D"):
        shape = (1, -1) if kind == "2-D-row" else (-1, 1)
        arr = np.array(qubits, dtype=draw(st.sampled_from(INTEGER_DTYPES))).reshape(shape)
        return arr, arr.tolist()
    if kind == "range":
        start = draw(st.integers(0, 6))
        r = range(start, start + draw(st.integers(0, 4)))
        return r, list(r)
    code = draw(st.sampled_from(ARRAY_CODES))
    return array.array(code, qubits), array.array(code, qubits).tolist()


@pytest.mark.parametrize("entry", sorted(ENTRY_POINTS))
@FUZZ_SETTINGS
@given(kinds=sequence_kinds())
def test_any_sequence_kind_acts_as_its_list(entry, kinds):
    sequence, equivalent = kinds
    expected = outcome(entry, equivalent)
    actual = outcome(entry, sequence)
    assert actual == expected or actual in {("error", "TypeError"), ("error", "ValueError")}, (sequence, actual,
                                                                                               expected)


def test_numpy_integer_arrays_give_the_list_result():
    """Not only a clean refusal: the framework's own entry points take numpy
    integer arrays of every dtype, strided and big-endian ones included."""
    for dtype in INTEGER_DTYPES:
        arr = np.array([3, 99, 1, 99, 4], dtype=dtype)[::2]
        assert repr(measure(arr, [0, 1, 2])) == repr(measure([3, 1, 4], [0, 1, 2]))
        assert repr(H(0).control(arr)) == repr(H(0).control([3, 1, 4]))
        assert EXACT.get_prob_list(arr) == EXACT.get_prob_list([3, 1, 4])
        assert EXACT.get_prob_dict(arr) == EXACT.get_prob_dict([3, 1, 4])


def test_ranges_tuples_and_array_module_give_the_list_result():
    for seq in (range(2, 5), (2, 3, 4), array.array("q", [2, 3, 4]), array.array("B", [2, 3, 4])):
        assert repr(H(0).control(seq)) == repr(H(0).control([2, 3, 4]))
        assert SAMPLED.get_prob_dict(seq) == SAMPLED.get_prob_dict([2, 3, 4])
