"""Quantum support vector regression: velmora_alg's Quantum_SVR.get_res against
qiskit-machine-learning's QSVR with the same feature map, side by side.

Both train a support vector regressor with the fidelity kernel of the two-qubit
encoding H(0) H(1) RY(0, a) RY(1, b) CZ(0, 1) RX(0, b) RX(1, a) and predict the
training inputs (scikit-learn's SVR, default settings, on the same scaled
inputs). Timed, wall clock, best and median of --repeats runs:

  velmora get_res             Quantum_SVR(X, y).get_res(): the kernel of each
                              distinct sample simulated once, fidelities as overlaps
  velmora get_res, per entry  the same with dist run for every kernel entry (a
                              subclass whose dist calls the class's dist): one
                              simulator run per entry, 2 n^2 runs
  qiskit statevector kernel   QSVR(FidelityStatevectorKernel(feature_map,
                              enforce_psd=False)).fit(x, y).predict(x)
  qiskit sampler kernel       QSVR(FidelityQuantumKernel(feature_map, fidelity=
                              ComputeUncompute(StatevectorSampler()))): one sampled
                              compute-uncompute circuit per entry (1024 shots,
                              qiskit's default), off-diagonal entries only

Before timing, the predictions of the exact kernels are compared (largest
difference printed). The kernel of a two-qubit encoding has rank at most 16,
so with 100 samples the regressor's dual problem is degenerate: kernels that
agree to 1e-15 give predictions that agree only to about SVR's stopping
tolerance (1e-3).

Run: pip install qiskit-machine-learning; python bench/bench_qsvr.py [--samples 100] [--repeats 5]
     [--no-sampler]  (skip the slow sampler-based kernel)
"""
import argparse
import statistics
import time

import numpy as np

from velmora_alg.Wendix import Quantum_SVR


def timings(repeats, f):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        f()
        times.append(time.perf_counter() - start)
    return min(times), statistics.median(times)


def report(label, best_median):
    best, median = best_median
    print(f"{label:<34s} best {best * 1e3:10.2f} ms   median {median * 1e3:10.2f} ms", flush=True)


class PerEntry(Quantum_SVR):
    """dist replaced by itself: k_kernel then calls dist for every entry."""

    def dist(self, x, y):
        return Quantum_SVR.dist(self, x, y)


def feature_map():
    from qiskit.circuit import ParameterVector, QuantumCircuit

    a = ParameterVector("x", 2)
    qc = QuantumCircuit(2)
    qc.h(0)
    qc.h(1)
    qc.ry(a[0], 0)
    qc.ry(a[1], 1)
    qc.cz(0, 1)
    qc.rx(a[1], 0)
    qc.rx(a[0], 1)
    return qc


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--samples", type=int, default=100)
    parser.add_argument("--repeats", type=int, default=5)
    parser.add_argument("--no-sampler", action="store_true")
    args = parser.parse_args()

    rng = np.random.default_rng(2024)
    X = rng.random((args.samples, 2)) * 10
    y = 2 * np.sin(X[:, 0]) + 1.5 * np.cos(X[:, 1])
    model = Quantum_SVR(X, y)
    x = model.x
    print(f"{args.samples} samples, 2 features, {args.repeats} repeats")

    ours = model.get_res()[0]
    report("velmora get_res", timings(args.repeats, model.get_res))
    per_entry = PerEntry(X, y)
    print(f"largest difference of the predictions, per entry vs overlaps: "
          f"{np.abs(per_entry.get_res()[0] - ours).max():.2e}")
    report("velmora get_res, per entry", timings(max(1, args.repeats // 2), per_entry.get_res))

    try:
        from qiskit.primitives import StatevectorSampler
        from qiskit_machine_learning.algorithms import QSVR
        from qiskit_machine_learning.kernels import FidelityQuantumKernel, FidelityStatevectorKernel
        from qiskit_machine_learning.state_fidelities import ComputeUncompute
    except ImportError as error:
        print(f"qiskit-machine-learning is not installed ({error}); only velmora was timed")
        return

    fm = feature_map()

    def qiskit_statevector():
        qsvr = QSVR(quantum_kernel=FidelityStatevectorKernel(feature_map=fm, enforce_psd=False))
        return qsvr.fit(x, y).predict(x)

    difference = np.abs(qiskit_statevector() - ours).max()
    print(f"largest difference of the predictions, velmora vs qiskit statevector kernel: {difference:.2e}")
    report("qiskit statevector kernel", timings(args.repeats, qiskit_statevector))

    if not args.no_sampler:
        def qiskit_sampler():
            kernel = FidelityQuantumKernel(feature_map=fm, fidelity=ComputeUncompute(sampler=StatevectorSampler()))
            return QSVR(quantum_kernel=kernel).fit(x, y).predict(x)

        report("qiskit sampler kernel", timings(max(1, args.repeats // 2), qiskit_sampler))


if __name__ == "__main__":
    main()
