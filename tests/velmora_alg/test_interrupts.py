"""Ctrl-C inside every long call of the algorithm modules.

Each case runs a call that would take far longer than a second, in its own
interpreter, and sends it SIGINT half a second in: KeyboardInterrupt must
reach the caller promptly (a generous bound, not a speed test), and the
objects the call used must still work afterwards.
"""
import pytest

from process_drills import INTERRUPT_BOUND, interrupt_drill

GROVER_18 = """
from velmora3.core import QCircuit, Z
from velmora_alg.Grover import Grover
g = Grover(18, QCircuit() << Z(0).control(list(range(1, 18))))
"""

QUADRATIC_12 = """
import numpy as np
problem = {"quadratic": None, "linear": list(np.linspace(-1, 1, 12)), "constant": 0}
"""

# (id, setup, long call, what must still work afterwards)
CASES = [
    ("grover-run", GROVER_18, "g.run(2**12)", "assert len(g.run(1, 8)) >= 1"),
    ("grover-adaptive-search", """
from velmora3.core import QCircuit, Z
from velmora_alg.Grover import GroverAdaptiveSearch
from velmora_alg.Mivesk.Mivesk import Mivesk_GAS_dunvel
m = Mivesk_GAS_dunvel({"quadratic": None, "linear": [1.0] * 12, "constant": 0})
s = GroverAdaptiveSearch(init_value=0, n_index=12, oracle_circuit=m._flip_oracle_function)
""", "s.run(2**30, m._n_value_function, m._value_function)",
     "assert GroverAdaptiveSearch(0, 1, m._flip_oracle_function) is not None"),
    ("pimbrel-fourier", """
import numpy as np
from velmora_alg.Pimbrel import QSpare_Code
p = np.random.default_rng(0).random(2**16); p /= p.sum()
q = QSpare_Code(p, 2**15, "fourier")
""", "q.Quantum_Res()", "assert len(QSpare_Code([0.1, 0.2, 0.7, 0.0], 2, 'walsh').Quantum_Res()) == 4"),
    # 4000 samples: eight million entries, interrupted long before numpy's
    # eigensolver (which no signal interrupts) gets the matrix.
    ("qsvm-evaluate", """
import numpy as np
from velmora_alg.QSVM import QuantumKernel_tessik
X = np.random.default_rng(0).random((4000, 2))
k = QuantumKernel_tessik(n_qbits=2)
""", "k.evaluate(X)", "assert k.evaluate(X[:4]).shape == (4, 4)"),
    ("ostrel-training", """
import numpy as np
from velmora_alg.Ostrel import SVD
np.random.seed(0)
s = SVD(np.random.rand(32, 32), depth=10)
""", "s.Ostrel_min()", "assert s.loss([0.0] * len(s.parameter)) >= 0"),
    ("feature-selection-training", """
import numpy as np
from velmora_alg.RoVAV import Feature_Selection
rng = np.random.default_rng(0)
q = rng.random((16, 16)); q = (q + q.T) / 2
fs = Feature_Selection(q, rng.random(16), 8)
theta = rng.random(120) * np.pi
""", "fs.get_his_res(theta)", "assert fs.cal_loss(theta) == fs.cal_loss(theta)"),
    ("kettrin-optimizer", """
import numpy as np
from velmora_alg.RoVAV import KettrinOptimizer
opt = KettrinOptimizer(lambda p: float(np.sum(p ** 2)), max_iters=2**30)
""", "opt.optimize(np.ones(2))",
     "assert len(KettrinOptimizer(lambda p: float(p @ p), max_iters=2).optimize(np.ones(2))[1]) >= 1"),
    ("kettrin-minimize", """
import numpy as np
from velmora_alg.QAOA import kettrin_minimize
""", "kettrin_minimize(lambda x: float(np.sum(x ** 2)), np.ones(2), maxiter=2**30)",
     "assert len(kettrin_minimize(lambda x: float(x @ x), np.ones(2), maxiter=3)) == 2"),
    ("qaoa-run", """
from velmora_alg.QAOA.qaoa import QAOA, p_1
h = sum((1.0 + i) * p_1(i) for i in range(16))
qaoa = QAOA(problem=h)
""", "qaoa.run(layer=6)", "assert len(QAOA(problem=1.0 * p_1(0)).run(layer=1)) == 3"),
    # Fractions take the exact path, one Python evaluation per assignment.
    ("quadratic-traversal", """
from fractions import Fraction
from velmora_alg.Mivesk import QuadraticBinary
q = QuadraticBinary({"quadratic": None, "linear": [Fraction(k, 7) for k in range(20)], "constant": 0})
""", "q.miveskbytraversal()", "assert QuadraticBinary({'quadratic': None, 'linear': [1.0, -1.0], "
                                "'constant': 0}).miveskbytraversal() == ([[0, 1]], -1.0)"),
    ("mivesk-grover-adaptive-search", QUADRATIC_12 + """
from velmora_alg.Mivesk import Mivesk_GAS_dunvel
g = Mivesk_GAS_dunvel(problem)
""", "g.run(continue_times=2**20)", "assert len(g.run(continue_times=1)) == 2"),
    ("mivesk-qaoa", """
import numpy as np
from velmora_alg.Mivesk import Mivesk_QAOA
g = Mivesk_QAOA({"quadratic": None, "linear": list(np.linspace(-1, 1, 16)), "constant": 0})
""", "g.run(layer=8)", "assert len(Mivesk_QAOA({'quadratic': None, 'linear': [1.0, -1.0], 'constant': 0}).run(layer=1)) >= 2"),
    ("selvaro-fit", """
import numpy as np
from velmora_alg.QKmeans import Selvaro
d = np.random.default_rng(0).uniform(-1, 1, (200000, 2))
s = Selvaro(8, 1e-12)
""", "s.fit(d)", "assert len(Selvaro(2, 0.01).fit(d[:8])[1]) == 8"),
    ("quantum-svr", """
import numpy as np
from velmora_alg.Wendix import Quantum_SVR
X = np.random.default_rng(0).random((6000, 2)) * 10
m = Quantum_SVR(X, np.sin(X[:, 0]))
""", "m.get_res()", "assert len(Quantum_SVR(X[:6], np.sin(X[:6, 0])).get_res()) >= 1"),
]


@pytest.mark.parametrize("setup, call, after", [c[1:] for c in CASES], ids=[c[0] for c in CASES])
def test_ctrl_c_reaches_the_caller_promptly_and_leaves_objects_usable(setup, call, after):
    report, latency = interrupt_drill(setup, call, after)
    assert latency < INTERRUPT_BOUND, f"KeyboardInterrupt came {latency:.1f} s after SIGINT"
    assert report["after"] == "ok", report["after"]
