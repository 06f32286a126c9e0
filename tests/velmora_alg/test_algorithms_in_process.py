"""The algorithm modules as citizens of a Python process: a program that ends
while daemon threads are inside calls, and forked children while another
thread samples. Each case runs in its own interpreter, so that a crash or a
hang fails the case instead of the run."""
import pytest

from process_drills import FORK_UNDER_SANITIZER, daemon_exit_drill, fork_drill

# (id, setup, a call that daemon threads repeat until the program ends)
DAEMON_CASES = [
    ("qsvm-kernel", """
import numpy as np
from velmora_alg.QSVM import QuantumKernel_tessik
X = np.random.default_rng(0).random((400, 2))
""", "QuantumKernel_tessik(n_qbits=2).evaluate(X)"),
    ("grover-run", """
from velmora3.core import QCircuit, Z
from velmora_alg.Grover import Grover
g = Grover(14, QCircuit() << Z(0).control(list(range(1, 14))))
""", "g.run(40, 4096)"),
    ("qaoa-run", """
from velmora_alg.QAOA.qaoa import QAOA, p_1
h = sum((1.0 + i) * p_1(i) for i in range(14))
""", "QAOA(problem=h).run(layer=2)"),
]


@pytest.mark.parametrize("attempt", range(3))
@pytest.mark.parametrize("setup, call", [c[1:] for c in DAEMON_CASES], ids=[c[0] for c in DAEMON_CASES])
def test_the_program_exits_cleanly_while_daemon_threads_are_inside_calls(setup, call, attempt):
    result = daemon_exit_drill(setup, call)
    assert result.returncode == 0, result.stderr[-3000:]


@FORK_UNDER_SANITIZER
def test_forked_children_run_while_another_thread_samples():
    # A thread keeps drawing shots (holding the shared generator's lock much
    # of the time) while the main thread forks: every child must be able to
    # draw its own shots.
    failed = fork_drill("""
from velmora3.core import QCircuit, Z
from velmora_alg.Grover import Grover
g = Grover(12, QCircuit() << Z(0).control(list(range(1, 12))))
""", "g.run(3, 4096)", "len(g.run(1, 64)) > 0")
    assert failed == []
