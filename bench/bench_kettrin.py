"""The perturbation minimiser kettrin_minimize against qiskit-algorithms' SPSA.

Both run the same simultaneous-perturbation algorithm with the same gains
(a_k = a / (k + A)^alpha, c_k = c / k^gamma; qiskit gets them as generators,
so it skips its calibration) on the same functions for the same number of
iterations, two evaluations per iteration:

- a 10-dimensional quadratic bowl with noise (a plain Python function);
- a 6-qubit energy: the exact expectation of a diagonal cost (a field on every
  qubit) after RY rotations, evaluated with velmora3 for both optimisers.

Timed: the whole minimisation (median of 3 runs, ours and SPSA's alternating).
Checked: both reach a final value close to the minimum.

    python bench/bench_kettrin.py [--quick]
"""
import argparse

import numpy as np

from velmora_alg.QAOA import kettrin_minimize

from timing import MIN_REPEATS, interleaved

A_GAIN, C_GAIN, A_OFFSET, ALPHA, GAMMA = 0.3, 0.1, 10, 0.602, 0.101


def bowl(x, _rng=np.random.default_rng(0)):
    return float(np.sum((x - 0.5) ** 2) + 1e-3 * _rng.standard_normal())


def make_energy(n=6):
    from velmora3.core import RY, QCircuit
    from velmora3.quantum_info import StateVector

    rng = np.random.default_rng(1)
    fields = rng.uniform(0.5, 1.5, size=n) * rng.choice([-1, 1], size=n)
    # A field on every qubit: cost(z) = sum_q h_q (1 - 2 z_q), smooth in the angles.
    cost = np.array([sum(h * (1 - 2 * (z >> q & 1)) for q, h in enumerate(fields)) for z in range(2**n)])

    def energy(theta):
        circuit = QCircuit()
        for q in range(n):
            circuit << RY(q, float(theta[q]))
        probs = np.abs(StateVector(n).evolve(circuit).ndarray()) ** 2
        return float(probs @ cost)

    return energy, float(cost.min())


def ours(f, x0, iterations):
    return kettrin_minimize(f, x0, maxiter=iterations, a=A_GAIN, c=C_GAIN, A=A_OFFSET, alpha=ALPHA, gamma=GAMMA)


def qiskit_spsa(f, x0, iterations):
    from qiskit_algorithms.optimizers import SPSA

    def learning_rate():
        k = 1
        while True:
            yield A_GAIN / (k + A_OFFSET) ** ALPHA
            k += 1

    def perturbation():
        k = 1
        while True:
            yield C_GAIN / k**GAMMA
            k += 1

    spsa = SPSA(maxiter=iterations, learning_rate=learning_rate, perturbation=perturbation)
    return spsa.minimize(f, np.asarray(x0, dtype=float)).x


def check(name, label, value, minimum, tolerance):
    if value - minimum > tolerance:
        raise SystemExit(f"{name}: {label} ends at {value:.4f}, more than {tolerance} above the minimum {minimum:.4f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--quick", action="store_true")
    args = parser.parse_args()
    iterations = 100 if args.quick else 1000
    repeats = MIN_REPEATS
    energy, energy_min = make_energy()
    workloads = [("10-d noisy bowl", bowl, np.zeros(10), 0.0),
                 ("6-qubit energy", energy, np.full(6, 0.3), energy_min)]
    try:
        import qiskit_algorithms
        peer = f"qiskit-algorithms {qiskit_algorithms.__version__} SPSA"
    except ImportError:
        peer = None
    print(f"{iterations} iterations each; times are medians of {repeats}, ours and SPSA's runs alternating; "
          f"ratio = SPSA / ours; the final values of the timed runs are checked against the minimum")
    print(f"{'workload':<18}{'ours':>10}{'SPSA':>10}{'ratio':>8}   final value ours / SPSA (minimum)")
    # 1000 iterations get within hundredths of the minimum; 100 only part of the way.
    tolerance = 2.0 if args.quick else 0.05
    for name, f, x0, minimum in workloads:
        np.random.seed(0)
        runners = {"ours": lambda: ours(f, x0, iterations)}
        if peer:
            runners["SPSA"] = lambda: qiskit_spsa(f, x0, iterations)
        medians, results = interleaved(repeats, runners)
        for label, x in results.items():
            check(name, label, f(x), minimum, tolerance)
        if peer:
            print(f"{name:<18}{medians['ours'] * 1e3:>8.1f}ms{medians['SPSA'] * 1e3:>8.1f}ms"
                  f"{medians['SPSA'] / medians['ours']:>8.1f}   {f(results['ours']):.4f} / {f(results['SPSA']):.4f} "
                  f"({minimum:.4f})")
        else:
            print(f"{name:<18}{medians['ours'] * 1e3:>8.1f}ms{'-':>10}{'-':>8}   {f(results['ours']):.4f} "
                  f"({minimum:.4f})")
    if not peer:
        print("qiskit-algorithms is not installed: pip install qiskit-algorithms")


if __name__ == "__main__":
    main()
