"""Quantum support vector regression: velmora_alg's Quantum_SVR.get_res against
qiskit-machine-learning's QSVR with the same feature map, side by side.

Both train a support vector regressor with the fidelity kernel of the two-qubit
encoding H(0) H(1) RY(0, a) RY(1, b) CZ(0, 1) RX(0, b) RX(1, a) and predict the
training inputs (scikit-learn's SVR, default settings, on the same scaled
inputs). Timed, wall clock, median of --repeats runs, ours and the peer's
alternating:

  exact kernel (the headline: the same method on both sides)
    velmora get_res             Quantum_SVR(X, y).get_res(): the state of each
                                distinct sample simulated once, fidelities as overlaps
    qiskit statevector kernel   QSVR(FidelityStatevectorKernel(feature_map,
                                enforce_psd=False)).fit(x, y).predict(x)
  one circuit per kernel entry (not the same output: ours exact, qiskit sampled)
    velmora get_res, per entry  dist run for every kernel entry (a subclass whose
                                dist calls the class's dist): one simulator run
                                per entry, exact probabilities, 2 n^2 runs
    qiskit sampler kernel       QSVR(FidelityQuantumKernel(feature_map, fidelity=
                                ComputeUncompute(StatevectorSampler()))): one
                                compute-uncompute circuit per entry sampled with
                                1024 shots (qiskit's default), off-diagonal entries

The predictions of every timed run are compared: the exact kernels must agree to
SVR's tolerance, the sampled one to within its sampling noise. The kernel of a
two-qubit encoding has rank at most 16, so with 100 samples the regressor's dual
problem is degenerate: kernels that agree to 1e-15 give predictions that agree
only to about SVR's stopping tolerance (1e-3).

Run: pip install qiskit-machine-learning; python bench/bench_qsvr.py [--samples 100] [--repeats 5]
     [--no-sampler]  (skip the sampled per-entry pair)
"""
import argparse
import sys

import numpy as np

from velmora_alg.Wendix import Quantum_SVR

from timing import fmt_ratio, fmt_time, interleaved

EXACT_TOLERANCE = 1e-2     # a few times SVR's stopping tolerance
SAMPLED_TOLERANCE = 0.5    # 1024-shot kernel entries move the fit by tenths at most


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


def largest_difference(a, b):
    return float(np.abs(np.asarray(a) - np.asarray(b)).max())


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--samples", type=int, default=100)
    parser.add_argument("--repeats", type=int, default=5)
    parser.add_argument("--sampler-repeats", type=int, default=3)
    parser.add_argument("--no-sampler", action="store_true")
    args = parser.parse_args()

    rng = np.random.default_rng(2024)
    X = rng.random((args.samples, 2)) * 10
    y = 2 * np.sin(X[:, 0]) + 1.5 * np.cos(X[:, 1])
    model, per_entry = Quantum_SVR(X, y), PerEntry(X, y)
    x = model.x
    try:
        from qiskit.primitives import StatevectorSampler
        from qiskit_machine_learning.algorithms import QSVR
        from qiskit_machine_learning.kernels import FidelityQuantumKernel, FidelityStatevectorKernel
        from qiskit_machine_learning.state_fidelities import ComputeUncompute
    except ImportError as error:
        print(f"qiskit-machine-learning is not installed ({error}); nothing to compare")
        return
    fm = feature_map()

    def qiskit_statevector():
        qsvr = QSVR(quantum_kernel=FidelityStatevectorKernel(feature_map=fm, enforce_psd=False))
        return qsvr.fit(x, y).predict(x)

    def qiskit_sampler():
        kernel = FidelityQuantumKernel(feature_map=fm, fidelity=ComputeUncompute(
            sampler=StatevectorSampler(seed=1)))
        return QSVR(quantum_kernel=kernel).fit(x, y).predict(x)

    print(f"{args.samples} samples, 2 features; medians, ours and qiskit's runs alternating")
    model.get_res()   # warm-up: the modules load on first use
    pairs = [("exact kernel", args.repeats, lambda: model.get_res()[0], qiskit_statevector)]
    if not args.no_sampler:
        pairs.append(("one circuit per kernel entry", args.sampler_repeats,
                      lambda: per_entry.get_res()[0], qiskit_sampler))
    rows, results = [], {}
    for label, repeats, ours, peer in pairs:
        print(f"  {label} ...", file=sys.stderr, flush=True)
        medians, results[label] = interleaved(repeats, {"ours": ours, "peer": peer})
        rows.append((label, medians["ours"], medians["peer"], max(repeats, 3)))

    exact = results["exact kernel"]
    print("predictions of the timed runs, largest difference:")
    checks = [("velmora vs qiskit, exact kernels", exact["ours"], exact["peer"], EXACT_TOLERANCE)]
    if not args.no_sampler:
        sampled = results["one circuit per kernel entry"]
        checks += [("velmora per entry vs velmora", sampled["ours"], exact["ours"], EXACT_TOLERANCE),
                   ("qiskit sampled kernel vs qiskit exact kernel", sampled["peer"], exact["peer"],
                    SAMPLED_TOLERANCE)]
    for label, a, b, tolerance in checks:
        difference = largest_difference(a, b)
        print(f"  {label}: {difference:.2e}")
        if difference > tolerance:
            raise SystemExit(f"{label}: the predictions differ by {difference:g} (more than {tolerance:g})")
    print()
    print("| kernel | velmora_alg | qiskit-machine-learning | qiskit / velmora_alg | repetitions |")
    print("|---|---:|---:|---:|---:|")
    for label, t_ours, t_peer, repeats in rows:
        ratio = fmt_ratio(t_peer, t_ours) if label == "exact kernel" else "(not the same output)"
        print(f"| {label} | {fmt_time(t_ours)} | {fmt_time(t_peer)} | {ratio} | {repeats} |")


if __name__ == "__main__":
    main()
