"""Property-based fuzz test of every public callable of velmora3: the module
functions of core, quantum_info and hamiltonian, the classes' constructors
and every method and property of the bound classes, called with adversarial
arguments. Each call must return or raise an ordinary exception.

Sizes are kept small (fuzz_support.keep_small): a valid 25-qubit state or a
14-qubit operator matrix is legitimate work, not a fault, and would make the
test slow, above all under the sanitizer build."""
import copy

import pytest
from hypothesis import given
from hypothesis import strategies as st

import velmora3.core as core
import velmora3.hamiltonian as hamiltonian
import velmora3.quantum_info as quantum_info
from fuzz_support import FUZZ_SETTINGS, adversarial_values, argument_lists, keep_small, survives
from velmora3.core import CNOT, CPUQVM, RY, H, QCircuit, QProg, measure
from velmora3.hamiltonian import PauliOperator
from velmora3.quantum_info import StateVector

GATE_FACTORIES = ["H", "X", "Y", "Z", "I", "RX", "RY", "RZ", "U1", "U2", "U3", "CNOT", "CZ", "CR", "SWAP",
                  "TOFFOLI"]
MODULE_FUNCTIONS = [(core, name) for name in GATE_FACTORIES + ["measure", "draw_qprog", "seed"]]
CLASSES = [core.QGate, core.QCircuit, core.QMeasure, core.QProg, core.QResult, core.CPUQVM, core.Encode,
           StateVector, PauliOperator]


def test_every_public_name_is_fuzzed():
    """A new public callable of velmora3 must be added here."""
    fuzzed = {name for _, name in MODULE_FUNCTIONS} | {cls.__name__ for cls in CLASSES}
    for module in (core, quantum_info, hamiltonian):
        public = {name for name in dir(module) if not name.startswith("_") and callable(getattr(module, name))}
        assert public <= fuzzed, public - fuzzed


@pytest.mark.parametrize("module, name", MODULE_FUNCTIONS, ids=[name for _, name in MODULE_FUNCTIONS])
@FUZZ_SETTINGS
@given(n_args=st.integers(0, 5), data=st.data())
def test_fuzz_module_function(module, name, n_args, data):
    args = data.draw(argument_lists(n_args, small_sizes=True))
    survives(getattr(module, name), *args)


def _sampled_result():
    qvm = CPUQVM(seed=3)
    qvm.run(QProg(3) << H(0) << CNOT(0, 1) << measure([0, 1, 2], [0, 1, 2]), 50)
    return qvm.result()


def _exact_result():
    qvm = CPUQVM()
    qvm.run(QProg(3) << H(0) << RY(2, 0.4), 1)
    return qvm.result()


def _encoder():
    enc = core.Encode()
    enc.amplitude_encode([0, 1], [0.5, 0.5, 0.5, -0.5])
    return enc


# Fresh, valid instances for the methods to act on.
INSTANCES = {
    "QGate": lambda: CNOT(0, 1).control([2]),
    "QCircuit": lambda: QCircuit() << H(0) << CNOT(0, 1),
    "QMeasure": lambda: measure([0, 1], [1, 0]),
    "QProg": lambda: QProg(3) << H(0) << measure(0, 0),
    "QResult-exact": _exact_result,
    "QResult-sampled": _sampled_result,
    "CPUQVM": lambda: CPUQVM(seed=2),
    "Encode": _encoder,
    "StateVector": lambda: StateVector(2).evolve(QCircuit() << H(0)),
    "PauliOperator": lambda: PauliOperator({"Z0": 1, "X1 Y2": 0.5j, "": 2}),
}

_SKIPPED = {"__new__", "__init_subclass__", "__subclasshook__", "__class__", "__getattribute__", "__setattr__",
            "__delattr__", "__dir__", "__sizeof__", "__reduce__", "__reduce_ex__", "__getstate__", "__format__",
            "_pybind11_conduit_v1_"}


def _members():
    pairs = []
    for label, make in INSTANCES.items():
        cls = type(make())
        for name in sorted(dir(cls)):
            if name not in _SKIPPED and (not name.startswith("_") or name in vars(cls)):
                pairs.append((label, name))
    return pairs


MEMBERS = _members()


@pytest.mark.parametrize("label, name", MEMBERS, ids=[f"{label}.{name}" for label, name in MEMBERS])
@FUZZ_SETTINGS
@given(n_args=st.integers(0, 3), data=st.data())
def test_fuzz_method(label, name, n_args, data):
    obj = INSTANCES[label]()
    try:
        member = getattr(obj, name)
    except Exception:
        return
    if callable(member):
        args = data.draw(argument_lists(n_args, small_sizes=True))
        survives(member, *args)
    # The object stays usable afterwards.
    survives(repr, obj)
    survives(str, obj)


@pytest.mark.parametrize("cls", CLASSES, ids=[cls.__name__ for cls in CLASSES])
@FUZZ_SETTINGS
@given(n_args=st.integers(0, 3), data=st.data())
def test_fuzz_constructor(cls, n_args, data):
    args = data.draw(argument_lists(n_args, small_sizes=True))
    survives(cls, *args)


@FUZZ_SETTINGS
@given(shots=adversarial_values())
def test_fuzz_shots(shots):
    qvm = CPUQVM(seed=1)
    survives(qvm.run, QProg(2) << H(0) << measure([0, 1], [0, 1]), keep_small(shots, limit=2**40))
    survives(qvm.result)


@FUZZ_SETTINGS
@given(other=adversarial_values())
def test_fuzz_operators(other):
    """The binary operators of every class that defines them, both ways round."""
    other = keep_small(other)
    for make in (INSTANCES["PauliOperator"], INSTANCES["QCircuit"], INSTANCES["QProg"], INSTANCES["QGate"]):
        obj = make()
        for op in (lambda a, b: a + b, lambda a, b: a - b, lambda a, b: a * b, lambda a, b: a == b,
                   lambda a, b: a << b):
            survives(op, obj, other)
            survives(op, other, obj)
        survives(copy.copy, obj)
        survives(copy.deepcopy, obj)


@FUZZ_SETTINGS
@given(args=argument_lists(2, small_sizes=True))
def test_fuzz_append_then_run(args):
    """Whatever an append accepts, the program runs or refuses cleanly."""
    prog = QProg()
    for item in args:
        survives(prog.__lshift__, item)
    survives(CPUQVM(seed=1).run, prog, 10)
