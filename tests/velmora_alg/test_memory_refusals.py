"""Builds whose size follows a caller's integer (iterations, layers) are
refused before anything is built when they could not fit in memory: a
MemoryError naming the size at once, instead of minutes of building and an
out-of-memory kill. The sizes here are beyond any machine's memory."""
import numpy as np
import pytest

from process_drills import SANITIZED, run_child

from velmora3.core import QCircuit, X
from velmora3.hamiltonian import PauliOperator
from velmora_alg.Grover import Grover
from velmora_alg.QAOA.qaoa import QAOA


def oracle_of(gates):
    c = QCircuit()
    for _ in range(gates):
        c << X(0)
    return c


def many_term_hamiltonian(terms, n=20):
    rng = np.random.default_rng(0)
    return PauliOperator({" ".join(f"{'XZ'[b]}{q}" for q, b in enumerate(rng.integers(0, 2, n))): 1.0
                          for _ in range(terms)})


@pytest.mark.parametrize("build, size", [
    (lambda: Grover(20, oracle_of(10000)).run(2**20, 1), "a Grover circuit of 1048576 iterations"),
    (lambda: QAOA(many_term_hamiltonian(50000)).run(layer=1000), "a QAOA circuit of 1000 layers"),
], ids=["grover-iterations", "qaoa-layers"])
def test_builds_beyond_memory_are_refused_up_front(build, size):
    with pytest.raises(MemoryError, match=f"^{size} needs [0-9.e+]+ GiB, more than this machine's memory allows$"):
        build()


def test_builds_within_memory_still_run():
    assert Grover(2, oracle_of(1)).run(3, 16) != {}
    assert len(QAOA(many_term_hamiltonian(20, n=4)).run(layer=2)) == 3


@pytest.mark.skipif(SANITIZED, reason="the sanitizer's shadow memory needs far more address space than the cap")
def test_a_grover_run_beyond_a_capped_address_space_is_refused_before_building():
    # 20 variables and 2**20 iterations: about 86 million gates, some 24 GB
    # to build and run; within an 8 GiB address space the refusal comes
    # before any of it is built.
    result = run_child("""
import resource
resource.setrlimit(resource.RLIMIT_AS, (8 << 30, 8 << 30))
from velmora3.core import QCircuit, Z
from velmora_alg.Grover import Grover
try:
    Grover(20, QCircuit() << Z(0).control(list(range(1, 20)))).run(2**20)
except MemoryError as error:
    print(error)
""")
    assert result.returncode == 0, result.stderr[-3000:]
    assert result.stdout.startswith("a Grover circuit of 1048576 iterations needs "), result.stdout
