"""Quadratic binary optimisation on a random 12-variable integer QUBO:
Grover adaptive search and QAOA of velmora_alg.Mivesk, and, when installed,
qiskit-optimization's GroverOptimizer and MinimumEigenOptimizer(QAOA) on the
same problem in the same run.

Run: python bench/bench_quadratic.py [--n 12] [--seeds 5] [--peer-timeout 600] [--skip-peers]
"""
import argparse
import resource
import signal
import time

import numpy as np

import velmora3.core
from velmora_alg.Mivesk import Mivesk_GAS_dunvel, Mivesk_QAOA, QuadraticBinary


def random_qubo(n, seed):
    rng = np.random.default_rng(seed)
    A = np.triu(rng.integers(-3, 4, (n, n)), 1)
    b = rng.integers(-3, 4, n)
    return {"quadratic": A.tolist(), "linear": b.tolist(), "constant": 0}


def timed(f, *args, **kwargs):
    start = time.perf_counter()
    result = f(*args, **kwargs)
    return result, time.perf_counter() - start


class Timeout(Exception):
    pass


def with_timeout(seconds, f):
    def expire(signum, frame):
        raise Timeout()
    previous = signal.signal(signal.SIGALRM, expire)
    signal.alarm(seconds)
    try:
        return f()
    finally:
        signal.alarm(0)
        signal.signal(signal.SIGALRM, previous)


def ours(problem, seeds, optimum):
    exhaustive, t = timed(QuadraticBinary(problem).miveskbytraversal)
    print(f"exhaustive search (C++)                     {t * 1e3:9.2f} ms   minimum {exhaustive[1]}")
    times, hits = [], 0
    for seed in range(seeds):
        np.random.seed(seed)
        velmora3.core.seed(seed)
        (assignments, value), t = timed(Mivesk_GAS_dunvel(problem).run, continue_times=20)
        times.append(t)
        hits += value == optimum
    print(f"velmora GAS, continue_times=20, {seeds} seeds     median {np.median(times):8.2f} s    "
          f"optimum found {hits}/{seeds}")
    for layer in (1, 3, 5):
        probs, t = timed(Mivesk_QAOA(problem).run, layer=layer, optimizer="SLSQP")
        best = max(probs, key=probs.get)
        x = [int(c) for c in best]
        value = QuadraticBinary(problem).function_value(x)
        p_opt = sum(p for k, p in probs.items()
                    if QuadraticBinary(problem).function_value([int(c) for c in k]) == optimum)
        print(f"velmora QAOA, layer {layer}, SLSQP                   {t:8.2f} s    most probable value {value}, "
              f"P(optimum) {p_opt:.4f}")


def peers(problem, n, optimum, timeout):
    try:
        from qiskit_optimization import QuadraticProgram
        from qiskit_optimization.algorithms import GroverOptimizer, MinimumEigenOptimizer
        from qiskit_algorithms import QAOA
    except ImportError as error:
        print(f"qiskit-optimization / qiskit-algorithms not importable ({error}); peer timings skipped")
        return
    from qiskit import QuantumCircuit, transpile
    from qiskit_aer import AerSimulator
    from qiskit_aer.primitives import SamplerV2
    from qiskit_algorithms.optimizers import SLSQP

    class Sampler(SamplerV2):
        """Aer's sampler; the peer's circuits hold custom gates that Aer runs
        only once decomposed, so each distinct circuit is transpiled once."""
        backend = AerSimulator()
        cache = {}

        def lower(self, circuit):
            key = id(circuit)
            if key not in self.cache:
                self.cache[key] = (circuit, transpile(circuit, self.backend, optimization_level=0))
            return self.cache[key][1]

        def run(self, pubs, *, shots=None):
            pubs = [self.lower(p) if isinstance(p, QuantumCircuit) else (self.lower(p[0]),) + tuple(p[1:])
                    for p in pubs]
            return super().run(pubs, shots=shots)
    qp = QuadraticProgram()
    for i in range(n):
        qp.binary_var(f"x{i}")
    A = problem["quadratic"]
    qp.minimize(linear=problem["linear"],
                quadratic={(f"x{i}", f"x{j}"): A[i][j] for i in range(n) for j in range(n) if A[i][j]},
                constant=problem["constant"])
    value_qubits = QuadraticBinary(problem).query_qnumber()[1]

    def grover():
        return GroverOptimizer(value_qubits, num_iterations=3, sampler=Sampler()).solve(qp)

    def qaoa(reps):
        return MinimumEigenOptimizer(QAOA(Sampler(), SLSQP(), reps=reps)).solve(qp)

    for label, job in [(f"qiskit GroverOptimizer, {value_qubits} value qubits", grover),
                       ("qiskit MinimumEigenOptimizer(QAOA), reps 1, SLSQP", lambda: qaoa(1)),
                       ("qiskit MinimumEigenOptimizer(QAOA), reps 3, SLSQP", lambda: qaoa(3))]:
        try:
            result, t = timed(with_timeout, timeout, job)
            print(f"{label:<44s}{t:8.2f} s    value {result.fval} (optimum {optimum})")
        except Timeout:
            print(f"{label:<44s} > {timeout} s (stopped)")
        except Exception as error:
            if isinstance(error.__cause__, Timeout):
                print(f"{label:<44s} > {timeout} s (stopped)")
                continue
            print(f"{label:<44s} failed: {type(error).__name__}: {error}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--n", type=int, default=12)
    parser.add_argument("--seeds", type=int, default=5)
    parser.add_argument("--peer-timeout", type=int, default=600)
    parser.add_argument("--skip-peers", action="store_true", help="time only velmora_alg")
    args = parser.parse_args()
    # The peers' simulations may grow large: a MemoryError here rather than
    # the machine's out-of-memory killer.
    resource.setrlimit(resource.RLIMIT_AS, (8 << 30, 8 << 30))
    problem = random_qubo(args.n, 5)
    optimum = QuadraticBinary(problem).miveskbytraversal()[1]
    print(f"random {args.n}-variable integer QUBO (coefficients in -3..3), "
          f"{QuadraticBinary(problem).query_qnumber()[1]} value qubits, minimum {optimum}")
    ours(problem, args.seeds, optimum)
    if not args.skip_peers:
        peers(problem, args.n, optimum, args.peer_timeout)


if __name__ == "__main__":
    main()
