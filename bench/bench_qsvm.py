"""The quantum kernel of velmora_alg.QSVM.halvix against qiskit-machine-learning.

Two kernel matrices of 2-feature data with the same feature map (two repetitions
of a Hadamard layer, a phase by twice each feature and the entangling phase
2 (pi - x0)(pi - x1); qiskit's zz_feature_map(2, reps=2)) and 1024 shots per
entry:

- 100 x 100 symmetric: evaluate(x), negative eigenvalues clipped;
- 100 x 50: evaluate(x, y).

Two methods, each timed on both sides (median of --repeats, the two sides alternating):

- one state per sample, a binomial draw per entry (the headline):
  velmora_alg's QuantumKernel_tessik(n_qbits=2).evaluate against
  FidelityStatevectorKernel(feature_map, shots=1024): both simulate each
  sample's state once, take the squared overlap of each pair and draw the
  entry from the binomial distribution of 1024 shots;
- one sampled circuit per entry: the same matrix from one _run_circuit per
  entry (a 26-gate compute-uncompute circuit, one simulator run of 1024 shots
  each) against FidelityQuantumKernel with ComputeUncompute on qiskit's
  StatevectorSampler(default_shots=1024).

Every timed matrix is compared with the exact kernel (FidelityStatevectorKernel
without shots): all differ from it by sampling noise only.

Run:
    pip install qiskit-machine-learning
    python bench/bench_qsvm.py [--repeats 5] [--circuit-repeats 3] [--blas-threads N]

--blas-threads limits numpy's BLAS threads (threadpoolctl) for every column; the
symmetric case's eigendecomposition is BLAS work, which a loaded machine slows
down when it runs on many threads.
"""
import argparse
import contextlib
import platform
import sys

import numpy as np

import velmora3
from velmora_alg.QSVM import QuantumKernel_tessik
from velmora_alg.QSVM.halvix import _run_circuit

from timing import fmt_ratio, fmt_time, interleaved

SHOTS = 1024
FLOOR = 0.0001   # our entry when no shot gave the all-zero outcome


def per_entry_circuits(x, y=None):
    """The kernel matrix with one real circuit run per sampled entry."""
    symmetric = y is None
    y = x if y is None else y
    k = np.eye(len(x)) if symmetric else np.zeros((len(x), len(y)))
    for i in range(len(x)):
        for j in range(i + 1 if symmetric else 0, len(y)):
            counts = _run_circuit(2, x[i], y[j])
            k[i, j] = counts.get("00", 0) / SHOTS or FLOOR
            if symmetric:
                k[j, i] = k[i, j]
    if symmetric:
        d, u = np.linalg.eigh(k)
        k = u @ np.diag(np.maximum(0, d)) @ u.T
    return k


def peer_kernels(seed=1):
    """qiskit-machine-learning's kernels on the same feature map, seeded, or None
    when it is not installed: 'statevector' (one state per sample, binomial
    shot noise), 'sampler' (one sampled circuit per entry) and 'exact'."""
    try:
        from qiskit.circuit.library import zz_feature_map
        from qiskit.primitives import StatevectorSampler
        from qiskit_machine_learning.kernels import FidelityQuantumKernel, FidelityStatevectorKernel
        from qiskit_machine_learning.state_fidelities import ComputeUncompute
        from qiskit_machine_learning.utils import algorithm_globals
    except ImportError as error:
        print(f"qiskit-machine-learning is not installed ({error}); timing velmora_alg only")
        return None
    algorithm_globals.random_seed = seed
    feature_map = zz_feature_map(2, reps=2)
    sampler = StatevectorSampler(default_shots=SHOTS, seed=seed)
    return {"statevector": FidelityStatevectorKernel(feature_map=feature_map, shots=SHOTS),
            "sampler": FidelityQuantumKernel(feature_map=feature_map, fidelity=ComputeUncompute(sampler=sampler)),
            "exact": FidelityStatevectorKernel(feature_map=feature_map)}


def blas_limit(threads):
    if threads is None:
        return contextlib.nullcontext()
    from threadpoolctl import threadpool_limits
    return threadpool_limits(limits=threads, user_api="blas")


def check_against_exact(name, matrix, exact, symmetric_peer=False):
    """The mean and largest difference from the exact kernel; fails beyond sampling noise.

    1024 shots give each entry a standard deviation of at most 0.016, so a mean
    difference near 0.01 and a largest one below 0.1. The peer's symmetric
    matrix is the exception for the largest difference: it projects a
    non-symmetric draw with a general eigensolver, which moves single entries
    farther (0.2 on 10 x 10), so only its mean is held to the noise bound.
    """
    diff = np.abs(matrix - exact)
    if diff.mean() >= 0.03 or (diff.max() >= 0.15 and not symmetric_peer):
        raise SystemExit(f"{name}: differs from the exact kernel by {diff.max():.3f} (mean {diff.mean():.4f})")
    return diff.mean(), diff.max()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeats", type=int, default=5, help="timed runs of the headline methods (median)")
    parser.add_argument("--circuit-repeats", type=int, default=3,
                        help="timed runs of the circuit-per-entry methods (median, at least 3)")
    parser.add_argument("--samples", type=int, default=100, help="rows of x (y has half as many)")
    parser.add_argument("--blas-threads", type=int, default=None, help="limit numpy's BLAS threads")
    args = parser.parse_args()

    rng = np.random.default_rng(2024)
    x = rng.uniform(0, 2 * np.pi, (args.samples, 2))
    y = rng.uniform(0, 2 * np.pi, (args.samples // 2, 2))
    velmora3.core.seed(1)
    ours = QuantumKernel_tessik(n_qbits=2)
    peer = peer_kernels()
    if peer is None:
        return
    import qiskit
    import qiskit_machine_learning

    print(f"Python {platform.python_version()}, numpy {np.__version__}, qiskit {qiskit.__version__}, "
          f"qiskit-machine-learning {qiskit_machine_learning.__version__}; BLAS threads: "
          f"{'default' if args.blas_threads is None else args.blas_threads}")
    cases = [(f"{len(x)} x {len(x)} symmetric", (x,)), (f"{len(x)} x {len(y)}", (x, y))]
    methods = [("one state per sample, binomial draw per entry", args.repeats,
                lambda case: ours.evaluate(*case), lambda case: peer["statevector"].evaluate(*case)),
               ("one sampled circuit per entry", args.circuit_repeats,
                lambda case: per_entry_circuits(*case), lambda case: peer["sampler"].evaluate(*case))]
    rows, checks = [], []
    with blas_limit(args.blas_threads):
        for method, repeats, run_ours, run_peer in methods:
            for label, case in cases:
                print(f"  {method}: {label} ...", file=sys.stderr, flush=True)
                run_ours(case)   # warm-up: numpy's linear algebra loads on first use
                medians, results = interleaved(repeats, {"ours": lambda: run_ours(case),
                                                         "peer": lambda: run_peer(case)})
                exact = peer["exact"].evaluate(*case)
                for side in ("ours", "peer"):
                    mean, largest = check_against_exact(f"{side}, {method}, {label}", results[side], exact,
                                                        symmetric_peer=side == "peer" and len(case) == 1)
                    checks.append(f"{method}, {label}, {'velmora_alg' if side == 'ours' else 'qiskit'}: "
                                  f"mean |difference from exact| {mean:.4f}, largest {largest:.4f}")
                if len(case) == 2:
                    floored = (int(np.sum(results["ours"] == FLOOR)), int(np.sum(results["peer"] == 0)),
                               int(np.sum(exact < 1 / SHOTS)))
                    checks.append(f"  entries with no all-zero shot: velmora_alg {floored[0]} stored as 1e-4, "
                                  f"qiskit {floored[1]} stored as 0 ({floored[2]} exact entries below 1/1024)")
                rows.append((method, label, medians["ours"], medians["peer"], max(repeats, 3)))
    print("every timed matrix against the exact kernel (FidelityStatevectorKernel without shots):")
    for line in checks:
        print(f"  {line}")
    print()
    print("| method | kernel | velmora_alg | qiskit-machine-learning | qiskit / velmora_alg | repetitions |")
    print("|---|---|---:|---:|---:|---:|")
    for method, label, t_ours, t_peer, repeats in rows:
        print(f"| {method} | {label} | {fmt_time(t_ours)} | {fmt_time(t_peer)} | {fmt_ratio(t_peer, t_ours)} "
              f"| {repeats} |")


if __name__ == "__main__":
    main()
