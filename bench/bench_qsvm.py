"""The quantum kernel of velmora_alg.QSVM.halvix against qiskit-machine-learning.

Two kernel matrices of 2-feature data with the same feature map (two repetitions
of a Hadamard layer, a phase by twice each feature and the entangling phase
2 (pi - x0)(pi - x1); qiskit's zz_feature_map(2, reps=2)) and 1024 shots per
entry:

- 100 x 100 symmetric: evaluate(x), 4950 sampled entries, negative eigenvalues clipped;
- 100 x 50: evaluate(x, y), 5000 sampled entries.

Columns:
- velmora_alg: QuantumKernel_tessik(n_qbits=2).evaluate (one state per sample,
  overlaps, a binomial draw of the all-zero count per entry);
- velmora_alg per-entry circuits: the same matrix from one _run_circuit per
  entry (one 26-gate circuit, one simulator run of 1024 shots each), for reference;
- qiskit-machine-learning: FidelityQuantumKernel with ComputeUncompute on
  qiskit's StatevectorSampler(default_shots=1024).

Before timing, each library's matrices are compared with the exact kernel
(qiskit-machine-learning's FidelityStatevectorKernel): both must differ from it
by sampling noise only.

Run:
    pip install qiskit-machine-learning
    python bench/bench_qsvm.py [--repeats 20] [--peer-repeats 2] [--blas-threads N]

--blas-threads limits numpy's BLAS threads (threadpoolctl) for every column; the
symmetric case's eigendecomposition is BLAS work, which a loaded machine slows
down when it runs on many threads.
"""
import argparse
import contextlib
import platform
import statistics
import time

import numpy as np

import velmora3
from velmora_alg.QSVM import QuantumKernel_tessik
from velmora_alg.QSVM.halvix import _run_circuit


def timed(repeats, f, *args):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        f(*args)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def per_entry_circuits(x, y=None):
    """The kernel matrix with one real circuit run per sampled entry."""
    symmetric = y is None
    y = x if y is None else y
    k = np.eye(len(x)) if symmetric else np.zeros((len(x), len(y)))
    for i in range(len(x)):
        for j in range(i + 1 if symmetric else 0, len(y)):
            counts = _run_circuit(2, x[i], y[j])
            k[i, j] = counts.get("00", 0) / 1024 or 0.0001
            if symmetric:
                k[j, i] = k[i, j]
    if symmetric:
        d, u = np.linalg.eigh(k)
        k = u @ np.diag(np.maximum(0, d)) @ u.T
    return k


def qiskit_kernels():
    try:
        from qiskit.circuit.library import zz_feature_map
        from qiskit.primitives import StatevectorSampler
        from qiskit_machine_learning.kernels import FidelityQuantumKernel, FidelityStatevectorKernel
        from qiskit_machine_learning.state_fidelities import ComputeUncompute
    except ImportError as error:
        print(f"qiskit-machine-learning is not installed ({error}); timing velmora_alg only")
        return None, None, None
    import qiskit
    import qiskit_machine_learning
    feature_map = zz_feature_map(2, reps=2)
    sampled = FidelityQuantumKernel(feature_map=feature_map,
                                    fidelity=ComputeUncompute(sampler=StatevectorSampler(default_shots=1024)))
    exact = FidelityStatevectorKernel(feature_map=feature_map)
    versions = f"qiskit {qiskit.__version__}, qiskit-machine-learning {qiskit_machine_learning.__version__}"
    return sampled, exact, versions


def blas_limit(threads):
    if threads is None:
        return contextlib.nullcontext()
    from threadpoolctl import threadpool_limits
    return threadpool_limits(limits=threads, user_api="blas")


def check_against_exact(name, matrix, exact):
    diff = np.abs(matrix - exact)
    # 1024 shots: a standard deviation of at most 0.016 per entry
    assert diff.max() < 0.1, f"{name}: largest difference from the exact kernel {diff.max():.3f}"
    return f"{name}: mean |difference from exact| {diff.mean():.4f}, largest {diff.max():.4f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeats", type=int, default=20, help="timed runs of velmora_alg's evaluate (median)")
    parser.add_argument("--peer-repeats", type=int, default=2,
                        help="timed runs of qiskit-machine-learning and of the per-entry loop (median)")
    parser.add_argument("--blas-threads", type=int, default=None, help="limit numpy's BLAS threads")
    args = parser.parse_args()

    rng = np.random.default_rng(2024)
    x = rng.uniform(0, 2 * np.pi, (100, 2))
    y = rng.uniform(0, 2 * np.pi, (50, 2))
    velmora3.core.seed(1)
    ours = QuantumKernel_tessik(n_qbits=2)
    sampled, exact, versions = qiskit_kernels()

    print(f"Python {platform.python_version()}, numpy {np.__version__}" + (f", {versions}" if versions else ""))
    print(f"BLAS threads: {'default' if args.blas_threads is None else args.blas_threads}")
    with blas_limit(args.blas_threads):
        cases = [("100 x 100 symmetric", (x,)), ("100 x 50", (x, y))]
        if exact is not None:
            for label, case in cases:
                reference = exact.evaluate(*case)
                print(label)
                print("  " + check_against_exact("velmora_alg", ours.evaluate(*case), reference))
                print("  " + check_against_exact("qiskit-machine-learning", sampled.evaluate(*case), reference))

        print()
        print(f"| kernel | velmora_alg | velmora_alg per-entry circuits | qiskit-machine-learning | "
              f"qiskit / velmora_alg |")
        print("|---|---:|---:|---:|---:|")
        for label, case in cases:
            ours.evaluate(*case)   # warm-up: numpy's linear algebra loads on first use
            t_ours = timed(args.repeats, ours.evaluate, *case)
            t_loop = timed(args.peer_repeats, per_entry_circuits, *case)
            if sampled is not None:
                t_peer = timed(args.peer_repeats, sampled.evaluate, *case)
                peer, ratio = f"{t_peer:.3f} s", f"{t_peer / t_ours:,.0f}x"
            else:
                peer, ratio = "not installed", "-"
            print(f"| {label} | {t_ours * 1e3:.2f} ms | {t_loop * 1e3:.1f} ms | {peer} | {ratio} |")


if __name__ == "__main__":
    main()
