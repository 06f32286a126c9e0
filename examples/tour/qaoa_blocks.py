"""Exact Dicke and W states, and the perturbation minimiser on a small function."""
import numpy as np
from velmora3.quantum_info import StateVector

from velmora_alg.QAOA import kettrin_minimize, linear_w_state, prepare_dicke_state


def run(out_dir):
    state = StateVector(4).evolve(prepare_dicke_state([0, 1, 2, 3], 2)).ndarray()
    support = {format(k, "04b"): round(float(a.real), 4) for k, a in enumerate(state) if abs(a) > 1e-12}
    print(f"   Dicke state D(4, 2): {support}  (1/sqrt(6) = {1 / np.sqrt(6):.4f})")
    state = StateVector(3).evolve(linear_w_state([0, 1, 2])).ndarray()
    support = {format(k, "03b"): round(float(a.real), 4) for k, a in enumerate(state) if abs(a) > 1e-12}
    print(f"   W state on 3 qubits: {support}")
    np.random.seed(0)
    rng = np.random.default_rng(0)
    noisy_bowl = lambda p: (p[0] - 1) ** 2 + 2 * (p[1] + 0.5) ** 2 + 0.01 * rng.standard_normal()  # noqa: E731
    x = kettrin_minimize(noisy_bowl, [-1.5, 1.5], maxiter=500, bounds=[(-2, 2), (-2, 2)])
    print(f"   kettrin_minimize on (x-1)^2 + 2(y+0.5)^2 + noise, from (-1.5, 1.5), 500 iterations: "
          f"{np.round(x, 3)} (minimum at (1, -0.5))")
