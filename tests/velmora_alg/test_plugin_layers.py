"""Layer builders of velmora_alg.plugin: hadamard_circuit, apply_QGate, measure_all."""
import collections

import numpy as np
import pytest

import velmora3.core as core
from velmora_alg.plugin import apply_QGate, hadamard_circuit, measure_all


def layout(circuit):
    return [(g.name, g.qubits, g.params, g.controls) for g in circuit.gates()]


class ListSubclass(list):
    pass


NOT_LISTS = [
    ((0, 1), "tuple"),
    (None, "NoneType"),
    (range(2), "range"),
    (np.array([0, 1]), "numpy.ndarray"),
    (ListSubclass([0, 1]), "ListSubclass"),
    (collections.deque([0]), "collections.deque"),
]


# --- hadamard_circuit ---------------------------------------------------------

@pytest.mark.parametrize("qubits, expected", [
    ([], []),
    ([2, 0, 2], [2, 0, 2]),
    ([True, False], [1, 0]),
    ([5], [5]),
])
def test_hadamard_circuit_holds_h_per_element_in_order(qubits, expected):
    c = hadamard_circuit(qubits)
    assert layout(c) == [("H", [q], [], []) for q in expected]
    assert isinstance(c, core.QCircuit) and type(c) is hadamard_circuit


@pytest.mark.parametrize("qubits, error, message", [
    ([0, -1], ValueError, "size_t类型不允许负数，输入索引为 -1"),
    ([0, 1.0], TypeError, "量子比特索引必须是整数，而非 <class 'float'>"),
    (["a", -1], TypeError, "量子比特索引必须是整数，而非 <class 'str'>"),
    ([-5, "a"], ValueError, "size_t类型不允许负数，输入索引为 -5"),
    ([np.int64(0)], TypeError, "量子比特索引必须是整数，而非 <class 'numpy.int64'>"),
    ([None], TypeError, "量子比特索引必须是整数，而非 <class 'NoneType'>"),
    ([-2**70], ValueError, f"size_t类型不允许负数，输入索引为 {-2**70}"),
])
def test_hadamard_circuit_element_errors(qubits, error, message):
    with pytest.raises(error) as info:
        hadamard_circuit(qubits)
    assert str(info.value) == message


@pytest.mark.parametrize("value, type_name", NOT_LISTS)
def test_hadamard_circuit_refuses_anything_but_a_list(value, type_name):
    with pytest.raises(TypeError) as info:
        hadamard_circuit(value)
    assert str(info.value) == f"Argument 'qubit_list' has incorrect type (expected list, got {type_name})"


def test_hadamard_circuit_is_a_framework_circuit():
    c = hadamard_circuit([0, 1])
    assert c << core.X(2) is c
    assert [g.name for g in c.gates()] == ["H", "H", "X"]
    outer = core.QCircuit() << hadamard_circuit([3]) << core.X(0)
    assert [(g.name, g.qubits) for g in outer.gates()] == [("H", [3]), ("X", [0])]
    assert [g.qubits for g in hadamard_circuit([0, 1]).dagger().gates()] == [[1], [0]]
    prog = core.QProg(2) << hadamard_circuit([0, 1])
    assert len(prog.gates()) == 2


def test_hadamard_circuit_framework_errors_propagate():
    with pytest.raises(ValueError, match="too large"):
        hadamard_circuit([2**40])


def test_hadamard_circuit_python_subclass():
    class Layer(hadamard_circuit):
        def __init__(self, qubits, tag):
            super().__init__(qubits)
            self.tag = tag

    layer = Layer([1, 0], "t")
    assert layout(layer) == [("H", [1], [], []), ("H", [0], [], [])] and layer.tag == "t"

    class Forgetful(hadamard_circuit):
        def __init__(self):
            pass

    with pytest.raises(TypeError, match="must be called"):
        Forgetful()


def test_hadamard_circuit_second_init_refills_instead_of_being_ignored():
    c = hadamard_circuit([0])
    c.__init__([1, 2])
    assert [g.qubits for g in c.gates()] == [[1], [2]]
    with pytest.raises(ValueError):
        c.__init__([3, -1])
    assert [g.qubits for g in c.gates()] == [[1], [2]]


# --- apply_QGate ----------------------------------------------------------------

class Recorder:
    """A gate factory that records its calls."""

    def __init__(self, factory=core.X):
        self.calls = []
        self.factory = factory

    def __call__(self, *args, **kwargs):
        self.calls.append((args, kwargs))
        return self.factory(*args)


@pytest.mark.parametrize("qubits, factory, expected", [
    ([0, 1], core.X, [("X", [0]), ("X", [1])]),
    ([3, 3, 0], core.H, [("H", [3]), ("H", [3]), ("H", [0])]),
    ([True], core.X, [("X", [1])]),
    ([], core.X, []),
])
def test_apply_qgate_one_gate_per_element(qubits, factory, expected):
    recorder = Recorder(factory)
    c = apply_QGate(qubits, recorder)
    assert [(g.name, g.qubits) for g in c.gates()] == expected
    assert recorder.calls == [((q,), {}) for q in qubits]
    assert all(args[0] is q for (args, _), q in zip(recorder.calls, qubits))


def test_apply_qgate_stops_at_the_first_bad_element_after_calling_for_earlier_ones():
    recorder = Recorder()
    with pytest.raises(TypeError) as info:
        apply_QGate([0, "a", 1], recorder)
    assert str(info.value) == "量子比特索引必须为整数，而非 <class 'str'>"
    assert recorder.calls == [((0,), {})]


@pytest.mark.parametrize("factory, message", [
    (lambda q: q, "func_obj必须返回QGate类型，而非 <class 'int'>"),
    (lambda q: core.QCircuit() << core.X(q), "func_obj必须返回QGate类型，而非 <class 'velmora3.core.QCircuit'>"),
    (lambda q: None, "func_obj必须返回QGate类型，而非 <class 'NoneType'>"),
])
def test_apply_qgate_refuses_non_gate_results(factory, message):
    with pytest.raises(TypeError) as info:
        apply_QGate([0], factory)
    assert str(info.value) == message


def test_apply_qgate_accepts_gate_subclass_instances_and_controlled_gates():
    c = apply_QGate([0, 1], lambda q: core.X(q).control(5))
    assert [(g.name, g.qubits, g.controls) for g in c.gates()] == [("X", [0], [5]), ("X", [1], [5])]
    c = apply_QGate([2], lambda q: core.RZ(q, 0.25))
    assert layout(c) == [("RZ", [2], [0.25], [])]


def test_apply_qgate_has_no_sign_test_of_its_own():
    with pytest.raises(ValueError, match="non-negative"):
        apply_QGate([-1], core.X)
    seen = []
    assert len(apply_QGate([-1], lambda q: seen.append(q) or core.X(0))) == 1
    assert seen == [-1]


def outcome(build):
    try:
        return [(g.name, g.qubits, g.controls) for g in build().gates()]
    except Exception as error:  # noqa: BLE001 - the error itself is compared
        return type(error), str(error)


@pytest.mark.parametrize("factory", [core.H, core.X, core.Y, core.Z, core.I])
@pytest.mark.parametrize("qubits", [[0, 1, 0], [True, 3], [-1], [2, -1], [2**40], [2**30 - 1], [2**30],
                                    [0, "a"], [1.0], [np.int64(2)], ListSubclass([0])])
def test_apply_qgate_with_a_framework_factory_is_calling_it(factory, qubits):
    direct = outcome(lambda: apply_QGate(qubits, factory))
    through_python = outcome(lambda: apply_QGate(qubits, lambda q: factory(q)))
    assert direct == through_python


def test_apply_qgate_lets_factory_errors_through():
    def failing(q):
        raise KeyError("from the factory")

    with pytest.raises(KeyError, match="from the factory"):
        apply_QGate([0], failing)


@pytest.mark.parametrize("value, type_name", NOT_LISTS)
def test_apply_qgate_refuses_anything_but_a_list(value, type_name):
    recorder = Recorder()
    with pytest.raises(TypeError) as info:
        apply_QGate(value, recorder)
    assert str(info.value) == f"Argument 'qubit_list' has incorrect type (expected list, got {type_name})"
    assert recorder.calls == []


def test_apply_qgate_reads_the_list_as_it_changes():
    qubits = [0, 1]

    def growing(q):
        if q == 0:
            qubits.append(2)
        return core.X(q)

    assert [g.qubits for g in apply_QGate(qubits, growing).gates()] == [[0], [1], [2]]


# --- measure_all ------------------------------------------------------------------

@pytest.mark.parametrize("qubits, cbits", [
    ([3, 1], [0, 1]),
    ([], []),
    ([0, 0], [1, 1]),
    ([True], [False]),
])
def test_measure_all_measures_pairs_in_order(qubits, cbits):
    prog = measure_all(qubits, cbits)
    assert isinstance(prog, core.QProg)
    assert prog.measurements() == [(int(q), int(c)) for q, c in zip(qubits, cbits)]
    assert prog.gates() == []


@pytest.mark.parametrize("qubits, cbits, error, message", [
    ([0, 1], [0], ValueError, "量子比特列表长度（2）与经典比特列表长度（1）不相等"),
    ([0, "a"], [0], TypeError, "量子比特列表第1个元素必须为整数，而非 <class 'str'>"),
    ([0, 1], [0.0, 1], TypeError, "经典比特列表第0个元素必须为整数，而非 <class 'float'>"),
    (["a"], [None], TypeError, "量子比特列表第0个元素必须为整数，而非 <class 'str'>"),
    ([0, -1], [0], ValueError, "量子比特列表长度（2）与经典比特列表长度（1）不相等"),
    ([0, 1], [0, -1], ValueError, "经典比特索引不能为负数，传入-1"),
    ([-1, 0], [-1, 0], ValueError, "量子比特索引不能为负数，传入-1"),
])
def test_measure_all_errors_in_order(qubits, cbits, error, message):
    with pytest.raises(error) as info:
        measure_all(qubits, cbits)
    assert str(info.value) == message


@pytest.mark.parametrize("qubits, cbits, name, type_name", [
    ((0,), [0], "qubit_list", "tuple"),
    ([0], (0,), "cbit_list", "tuple"),
    (None, None, "qubit_list", "NoneType"),
    ([0], np.array([0]), "cbit_list", "numpy.ndarray"),
])
def test_measure_all_list_types(qubits, cbits, name, type_name):
    with pytest.raises(TypeError) as info:
        measure_all(qubits, cbits)
    assert str(info.value) == f"Argument '{name}' has incorrect type (expected list, got {type_name})"


def test_measure_all_program_runs():
    prog = core.QProg(2) << core.X(1) << measure_all([0, 1], [0, 1])
    qvm = core.CPUQVM()
    qvm.run(prog, 20)
    assert qvm.result().get_counts() == {"10": 20}
