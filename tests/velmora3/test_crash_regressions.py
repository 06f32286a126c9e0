"""Inputs that once crashed, hung or exhausted memory, each run in its own child.

Every case runs in a fresh interpreter with a capped address space and a
timeout, so a crash, a hang or a memory blow-up fails that case instead of
killing the test run. The child reports which exception (if any) the code
raised; the test checks it is the expected ordinary Python exception.

Under the sanitizer build (VELMORA_SANITIZED=1) the children inherit ASan,
whose shadow memory needs terabytes of address space: they run without the
cap there, and the cases that only make sense under a cap are skipped.
"""
import multiprocessing
import os
import resource
import subprocess
import sys
import textwrap
import threading

import numpy as np
import pytest

from velmora3.core import CNOT, CPUQVM, H, QCircuit, QProg, measure
from velmora3.quantum_info import StateVector

SANITIZED = os.environ.get("VELMORA_SANITIZED") == "1"
ADDRESS_SPACE_CAP = 2 * 2**30   # bytes: the interpreter, numpy and a thread team need about 0.5 GiB
TIMEOUT = 120                   # seconds; every case takes well under one

PRELUDE = """
import array, sys, threading
import numpy as np
import velmora3.core as core
from velmora3.core import *
from velmora3.quantum_info import StateVector
from velmora3.hamiltonian import PauliOperator
from velmora_alg.Dorvane import (int_comparator, interpolation_comparator, qubit_comparator,
                                 qft_comparator, qft_qubit_comparator)
from velmora_alg.plugin import QFT, hadamard_circuit

class RaisingIndex:
    def __index__(self):
        raise RuntimeError("__index__ raised")

class ChangingLength:
    # len() answers 1, 9, 1, 9, ...: a register that looks shorter, then longer.
    calls = 0
    def __len__(self):
        ChangingLength.calls += 1
        return 1 if ChangingLength.calls % 2 else 9
    def __getitem__(self, i):
        if 0 <= i < 9:
            return 10 + i
        raise IndexError(i)
    def __add__(self, other):
        return [10] + list(other)

def prob_result(n):
    qvm = CPUQVM()
    qvm.run(QProg(n) << H(0), 1)
    return qvm.result()
"""

# (id, code, expected exception class name or None for a normal return, needs the cap)
CASES = [
    # Sequences whose items are created on access: numpy rows and scalars,
    # array.array items, a range's large ints.
    ("measure-2d-float", "measure(np.array([[0.5, 0.5]]), [0])", "TypeError", False),
    ("measure-2d-int", "measure(np.array([[1]]), [0])", "TypeError", False),
    ("gate-control-2d", "H(0).control(np.array([[5, 6]]))", "TypeError", False),
    ("circuit-control-2d", "QCircuit().control(np.array([[5, 6]]))", "TypeError", False),
    ("prob-list-array-module", "prob_result(1).get_prob_list(array.array('d', [0.5]))", "TypeError", False),
    ("prob-dict-2d", "prob_result(1).get_prob_dict(np.array([[0]]))", "TypeError", False),
    ("encode-2d", "Encode().amplitude_encode(np.array([[0, 1]]), [0.5] * 4)", "TypeError", False),
    ("interpolation-2d", "interpolation_comparator(2.5, np.array([[0, 1], [2, 3]]), [4, 5], 'g')", "TypeError",
     False),
    ("qft-qubit-2d", "qft_qubit_comparator(np.array([[0, 1]]), [2, 3], [4])", None, False),
    ("measure-ranges-many", "for _ in range(20000): measure(range(1000, 1010), range(2000, 2010))", None, False),
    ("control-range-huge", "H(0).control(range(10**10))", "ValueError", False),
    # Seeds whose index conversion fails.
    ("seed-array", "core.seed(np.array([1, 2]))", "TypeError", False),
    ("qvm-seed-float-array", "CPUQVM(np.array([1.5]))", "TypeError", False),
    ("seed-index-raises", "core.seed(RaisingIndex())", "TypeError", False),
    # Objects whose __init__ never ran.
    ("uninit-gate-repr", "repr(QGate.__new__(QGate))", "TypeError", False),
    ("uninit-pauli", "PauliOperator.__new__(PauliOperator).n_qubits", "TypeError", False),
    ("uninit-state", "StateVector.__new__(StateVector).ndarray()", "TypeError", False),
    ("uninit-qvm", "CPUQVM.__new__(CPUQVM).result()", "TypeError", False),
    ("uninit-circuit-append", "QProg() << QCircuit.__new__(QCircuit)", "TypeError", False),
    ("uninit-circuit-lshift", "QCircuit.__new__(QCircuit) << H(0)", "TypeError", False),
    ("uninit-hadamard", "hadamard_circuit.__new__(hadamard_circuit).gates()", "TypeError", False),
    ("uninit-subclass",
     "type('Sub', (QCircuit,), {'__init__': lambda self: None})().gates()", "TypeError", False),
    # Shot counts: bounded, and fast up to the bound.
    ("shots-2-62", "CPUQVM(seed=1).run(QProg(1) << H(0) << measure(0, 0), 2**62)", "ValueError", False),
    ("shots-2-64", "CPUQVM(seed=1).run(QProg(1) << H(0) << measure(0, 0), 2**64)", "ValueError", False),
    ("shots-2-53", "CPUQVM(seed=1).run(QProg(2) << H(0) << H(1) << measure([0, 1], [0, 1]), 2**53)", None,
     False),
    # A register whose length changes between calls.
    ("qft-qubit-changing-length", "qft_qubit_comparator([0, 1, 2], ChangingLength(), [6], 'g')", None, False),
    # Sizes refused before allocation.
    ("comparator-register-huge", "int_comparator(5, range(10**10), [0])", "ValueError", False),
    ("qft-huge", "QFT(list(range(10**6)))", "ValueError", False),
    ("qubit-comparator-huge", "qubit_comparator(range(10**10), range(10**10), range(10**10))", "ValueError", False),
    ("controls-linear", "H(0).control(list(range(1, 3 * 10**5)))", None, False),
    ("program-qubits-huge", "QProg(2**30 - 1).qubits()", "ValueError", True),
    ("draw-huge", "draw_qprog(H(2**28))", "ValueError", True),
    ("encode-22-qubits",
     "Encode().amplitude_encode(list(range(22)), np.exp(1j * np.arange(2**22)) / 2**11)", "ValueError", True),
    ("prob-dict-24-qubits", "prob_result(24).get_prob_dict(list(range(24)))", "ValueError", True),
    ("prob-list-40-qubits", "prob_result(1).get_prob_list(list(range(40)))", "ValueError", False),
    ("state-too-large", "StateVector(40)", "ValueError", False),
    # Runs racing with appends to the same circuit, program or toolkit circuit.
    ("thread-evolve-append", """
c = QCircuit()
for k in range(1500): c << H(k % 12)
def grow():
    for _ in range(3000): c << H(3)
t = threading.Thread(target=grow); t.start()
for _ in range(20): StateVector(12).evolve(c)
t.join()
""", None, False),
    ("thread-run-append", """
p = QProg(12)
for k in range(1500): p << H(k % 12)
def grow():
    for _ in range(3000): p << CNOT(0, 1)
t = threading.Thread(target=grow); t.start()
qvm = CPUQVM()
for _ in range(20): qvm.run(p, 1)
t.join()
""", None, False),
    ("thread-run-reinit-toolkit-circuit", """
h = hadamard_circuit(list(range(12)) * 100)
def reinit():
    for _ in range(300): h.__init__(list(range(12)) * 100)
t = threading.Thread(target=reinit); t.start()
for _ in range(20): StateVector(12).evolve(h)
t.join()
""", None, False),
]


def _cap_address_space():
    resource.setrlimit(resource.RLIMIT_AS, (ADDRESS_SPACE_CAP, ADDRESS_SPACE_CAP))


def run_child(code, needs_cap=True):
    """Runs code in a fresh interpreter; returns the child's CompletedProcess."""
    script = PRELUDE + textwrap.dedent(f"""
try:
{textwrap.indent(textwrap.dedent(code).strip(), "    ")}
except Exception as error:
    print("RAISED", type(error).__name__, flush=True)
else:
    print("RETURNED", flush=True)
""")
    return subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=TIMEOUT,
                          preexec_fn=None if SANITIZED else _cap_address_space)


@pytest.mark.parametrize("code, expected, needs_cap", [c[1:] for c in CASES], ids=[c[0] for c in CASES])
def test_reproducer_exits_cleanly(code, expected, needs_cap):
    if SANITIZED and needs_cap:
        pytest.skip("needs a capped address space, which ASan's shadow memory does not allow")
    child = run_child(code)
    assert child.returncode == 0, f"child died (exit {child.returncode}):\n{child.stderr[-3000:]}"
    outcome = child.stdout.strip().splitlines()[-1]
    assert outcome == ("RETURNED" if expected is None else f"RAISED {expected}"), child.stderr[-3000:]


def _bound_classes():
    import velmora3.core as core
    import velmora3.hamiltonian as hamiltonian
    import velmora3.quantum_info as quantum_info
    import velmora_alg.plugin as plugin
    return {
        "QGate": core.QGate, "QCircuit": core.QCircuit, "QMeasure": core.QMeasure, "QProg": core.QProg,
        "QResult": core.QResult, "CPUQVM": core.CPUQVM, "Encode": core.Encode,
        "StateVector": quantum_info.StateVector, "PauliOperator": hamiltonian.PauliOperator,
        "hadamard_circuit": plugin.hadamard_circuit,
    }


@pytest.mark.parametrize("name", sorted(_bound_classes()))
def test_every_method_of_an_uninitialised_instance(name):
    """Every attribute of every bound class, on an instance whose __init__ never
    ran, called with a few argument lists, and the instance used as an argument:
    ordinary exceptions only (one child per class)."""
    code = f"""
classes = {{"QGate": QGate, "QCircuit": QCircuit, "QMeasure": core.QMeasure, "QProg": QProg,
           "QResult": core.QResult, "CPUQVM": CPUQVM, "Encode": Encode, "StateVector": StateVector,
           "PauliOperator": PauliOperator, "hadamard_circuit": hadamard_circuit}}
cls = classes[{name!r}]
obj = cls.__new__(cls)
calls = 0
for attr in dir(cls):
    if attr in ("__class__", "__init_subclass__", "__subclasshook__", "__new__", "__init__", "__delattr__",
                "__setattr__", "__reduce__", "__reduce_ex__", "__getstate__", "__dir__", "__sizeof__",
                "__format__", "__getattribute__", "__del__"):
        continue
    for args in ([], [0], [[0, 1]], [H(0)], [obj], [QProg(1) << H(0)], [1, 2]):
        try:
            value = getattr(obj, attr)
            if callable(value):
                value(*args)
        except Exception:
            pass
        calls += 1
uses = [repr, str, len, lambda o: QProg() << o, lambda o: QCircuit() << o, lambda o: CPUQVM().run(o, 1),
        draw_qprog, lambda o: StateVector(1).evolve(o), lambda o: PauliOperator({{"Z0": 1}}).expectation(o),
        lambda o: H(0).control(o), lambda o: o == o, lambda o: 1 + o, lambda o: o * 2]
for use in uses:
    try:
        use(obj)
    except Exception:
        pass
"""
    child = run_child(code)
    assert child.returncode == 0, f"child died (exit {child.returncode}):\n{child.stderr[-3000:]}"
    assert child.stdout.strip().splitlines()[-1] == "RETURNED"


def _simulate_in_child(queue):
    circuit = QCircuit()
    for q in range(20):
        circuit << H(q)
    for q in range(19):
        circuit << CNOT(q, q + 1)
    qvm = CPUQVM()
    qvm.run(QProg(20) << circuit, 1)
    state = StateVector(20).evolve(circuit)
    queue.put((qvm.result().get_prob_list([0]), float(abs(state.ndarray()[0]) ** 2)))


@pytest.mark.filterwarnings("ignore:This process .* is multi-threaded:DeprecationWarning")
def test_forked_child_simulates_after_a_large_run_in_the_parent():
    """A 20-qubit run starts the parent's OpenMP team; a forked child (Linux's
    default start method) must still simulate instead of waiting for it."""
    circuit = QCircuit()
    for q in range(20):
        circuit << H(q)
    CPUQVM().run(QProg(20) << circuit, 1)
    StateVector(20).evolve(circuit)
    context = multiprocessing.get_context("fork")
    queue = context.Queue()
    child = context.Process(target=_simulate_in_child, args=(queue,))
    child.start()
    try:
        probs, first = queue.get(timeout=TIMEOUT)
    finally:
        child.join(TIMEOUT)
        if child.is_alive():
            child.kill()
            child.join()
    assert child.exitcode == 0
    assert probs == pytest.approx([0.5, 0.5])
    assert first == pytest.approx(2.0**-20)


def test_seeded_simulator_shared_by_threads_stays_reproducible():
    """Two threads drawing from one seeded CPUQVM: the multiset of all counts
    drawn is what the same seed gives when the same runs happen one by one."""
    prog = QProg(3) << H(0) << H(1) << H(2) << measure([0, 1, 2], [0, 1, 2])
    shots = 20_000   # more than a quick run: the shots are drawn without the GIL, so the threads' draws overlap

    def draws(qvm, runs, out):
        for _ in range(runs):
            qvm.run(prog, shots)
            out.append(tuple(sorted(qvm.result().get_counts().items())))

    serial = []
    draws(CPUQVM(seed=11), 200, serial)
    shared = CPUQVM(seed=11)
    results = [[], []]
    threads = [threading.Thread(target=draws, args=(shared, 100, results[k])) for k in range(2)]
    # A CPUQVM keeps only its last run's result. A long switch interval keeps
    # the GIL with a thread from the end of its run to its result() call, so
    # each thread reads its own run's counts, not the other's.
    interval = sys.getswitchinterval()
    sys.setswitchinterval(100.0)
    try:
        for t in threads:
            t.start()
        for t in threads:
            t.join()
    finally:
        sys.setswitchinterval(interval)
    # Each run draws its shots as one block under the generator's lock, so the
    # blocks are those of the serial sequence, in some interleaving.
    assert sorted(results[0] + results[1]) == sorted(serial)


@pytest.mark.parametrize(
    "append",
    [
        lambda p: p << measure([0, 5], [0, 1]),
        lambda p: p << (QProg() << H(0) << measure(5, 0)),
        lambda p: p << (QProg() << H(0) << H(7)),
        lambda p: p << (QCircuit() << H(1) << H(9)),
        lambda p: p.insert(measure([1, 0, 3], [0, 1, 2])),
    ],
)
def test_failed_append_leaves_the_program_unchanged(append):
    prog = QProg(2) << H(1) << measure(1, 1)
    before = (repr(prog.gates()), prog.measurements())
    with pytest.raises(ValueError):
        append(prog)
    assert (repr(prog.gates()), prog.measurements()) == before


def test_measure_after_measurement_refused_without_change():
    prog = QProg(2) << measure(0, 0)
    with pytest.raises(ValueError):
        prog << (QProg() << measure(1, 1) << H(0))
    assert prog.measurements() == [(0, 0)] and prog.gates() == []


def test_state_copies_are_checked_before_they_are_made():
    # A state small enough to build is also small enough to evolve and export.
    state = StateVector(3)
    assert state.evolve(QCircuit() << H(0)).ndarray() == pytest.approx(np.array([2**-0.5, 2**-0.5, 0, 0, 0, 0, 0, 0]))


def test_refusals_name_the_size():
    with pytest.raises(ValueError, match=r"10000000000 qubits needs [0-9.e+]+ GiB"):
        from velmora_alg.Dorvane import int_comparator
        int_comparator(5, range(10**10), [0])
    with pytest.raises(ValueError, match=r"2\*\*53"):
        CPUQVM().run(QProg(1) << measure(0, 0), 2**53 + 1)
