"""A quadratic binary problem solved by exhaustive search, Grover adaptive search and QAOA."""
import numpy as np
import sympy as sp
import velmora3.core

from velmora_alg.Mivesk import Mivesk_GAS_dunvel, Mivesk_QAOA, QuadraticBinary


def run(out_dir):
    x0, x1, x2 = sp.symbols("x0 x1 x2")
    f = -1.2 * x0 * x1 + 0.9 * x1 * x2 + 1.3 * x0 - x1 - 0.5 * x2
    print(f"   Q(x) = {f}")
    print(f"   exhaustive search:      {QuadraticBinary(f).miveskbytraversal()}")
    np.random.seed(7)
    velmora3.core.seed(7)
    print(f"   Grover adaptive search: {Mivesk_GAS_dunvel(f).run(continue_times=5, process_show=False)}")
    probs = Mivesk_QAOA(f).run(layer=5, optimizer="SLSQP", optimizer_option={"options": {"eps": 1e-3}})
    best = max(probs, key=probs.get)
    print(f"   QAOA, 5 layers:         most probable x2x1x0 = {best} (P = {probs[best]:.3f})")
