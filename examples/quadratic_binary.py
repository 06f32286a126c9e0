"""Quadratic binary optimisation with velmora_alg.Mivesk.

The problem Q(x) = -1.2 x0 x1 + 0.9 x1 x2 + 1.3 x0 - x1 - 0.5 x2 over binary
x0, x1, x2 is solved three ways: by exhaustive search over the 8
assignments, by Grover adaptive search (a Grover oracle that marks the
assignments below a falling threshold, built from the circuit that writes
Q(x) in two's complement into a value register) and by QAOA.
"""
import numpy as np
import sympy as sp

import velmora3.core
from velmora_alg.Mivesk import Mivesk_GAS_dunvel, Mivesk_QAOA, QuadraticBinary

x0, x1, x2 = sp.symbols("x0 x1 x2")
f = -0.5 * x0 * x1 - 0.7 * x0 * x1 + 0.9 * x1 * x2 + 1.3 * x0 - x1 - 0.5 * x2

problem = QuadraticBinary(f)
print("Q(x) =", sp.expand(f))
print("A =", problem.quadratic.tolist(), " b =", problem.linear.tolist(), " c =", float(problem.constant))
print("variable and value qubits:", [int(k) for k in problem.query_qnumber()])

print("exhaustive search:        ", problem.miveskbytraversal())

np.random.seed(7)          # the search's rotation counts
velmora3.core.seed(7)      # its shots
print("Grover adaptive search:   ", Mivesk_GAS_dunvel(f).run(continue_times=5, process_show=False))

probs = Mivesk_QAOA(f).run(layer=5, optimizer="SLSQP", optimizer_option={"options": {"eps": 1e-3}})
best = max(probs, key=probs.get)
print(f"QAOA, 5 layers (SLSQP):    most probable x0x1x2 = {best} with probability {probs[best]:.3f}")
