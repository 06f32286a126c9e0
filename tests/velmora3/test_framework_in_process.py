"""The framework as a citizen of a Python process: Ctrl-C inside long
simulations, a program that ends while daemon threads simulate, and forked
children of a process whose other thread draws shots from a seeded
simulator. Each case runs in its own interpreter (see process_drills)."""
import pytest

from process_drills import FORK_UNDER_SANITIZER, INTERRUPT_BOUND, daemon_exit_drill, fork_drill, interrupt_drill

PROGRAM_22 = """
import numpy as np
from velmora3.core import CPUQVM, CNOT, H, QCircuit, QProg, RZ, measure
rng = np.random.default_rng(0)
circuit = QCircuit()
for q in rng.integers(0, 22, 3000).tolist():
    circuit << H(q) << CNOT(q, (q + 1) % 22) << RZ(q, 0.3)
"""

# (id, setup, long call, what must still work afterwards)
INTERRUPT_CASES = [
    ("cpuqvm-run", PROGRAM_22 + """
qvm = CPUQVM(seed=1)
prog = QProg(22) << circuit << measure(0, 0)
""", "qvm.run(prog, 100)", "qvm.run(QProg(2) << H(0) << measure(0, 0), 10); assert sum(qvm.result().get_counts().values()) == 10"),
    ("state-vector-evolve", PROGRAM_22 + """
from velmora3.quantum_info import StateVector
state = StateVector(22)
""", "state.evolve(circuit)", "assert abs(state.evolve(QCircuit() << H(0)).ndarray()[1]) ** 2 > 0.49"),
    ("amplitude-encode", """
import numpy as np
from velmora3.core import Encode
v = np.random.default_rng(0).random(2**21); v /= np.linalg.norm(v)
enc = Encode()
""", "enc.amplitude_encode(list(range(21)), v)", "enc.amplitude_encode([0], [0.6, 0.8]); assert len(enc.get_circuit().gates()) == 1"),
]


@pytest.mark.parametrize("setup, call, after", [c[1:] for c in INTERRUPT_CASES], ids=[c[0] for c in INTERRUPT_CASES])
def test_ctrl_c_reaches_the_caller_promptly_and_leaves_objects_usable(setup, call, after):
    report, latency = interrupt_drill(setup, call, after)
    assert latency < INTERRUPT_BOUND, f"KeyboardInterrupt came {latency:.1f} s after SIGINT"
    assert report["after"] == "ok", report["after"]


@pytest.mark.parametrize("attempt", range(3))
def test_the_program_exits_cleanly_while_daemon_threads_evolve_states(attempt):
    result = daemon_exit_drill("""
from velmora3.core import CNOT, H, QCircuit
from velmora3.quantum_info import StateVector
circuit = QCircuit()
for k in range(200):
    circuit << H(k % 16) << CNOT(k % 16, (k + 1) % 16)
""", "StateVector(16).evolve(circuit)")
    assert result.returncode == 0, result.stderr[-3000:]


@FORK_UNDER_SANITIZER
def test_forked_children_draw_from_a_seeded_simulator_another_thread_uses():
    # The simulator's own generator has its own lock, held by the sampling
    # thread at fork time in many of the forks.
    failed = fork_drill("""
from velmora3.core import CPUQVM, H, QProg, measure
qvm = CPUQVM(seed=7)
prog = QProg(12)
for q in range(12):
    prog << H(q)
prog << measure(list(range(12)), list(range(12)))
""", "qvm.run(prog, 20000)", "qvm.run(prog, 64) or sum(qvm.result().get_counts().values()) == 64")
    assert failed == []
