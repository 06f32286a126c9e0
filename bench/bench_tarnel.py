"""Timings of quantum principal component analysis (velmora_alg.Tarnel).

One tarnel call: centring with numpy, a 2x2 eigen-decomposition, a preliminary
run, then the 34-gate, five-qubit program sampled 8192 times. Compared with
the same program assembled from velmora3's Python objects and with qiskit-aer
sampling the same circuit (when installed), the two alternating; both samples
are compared with the circuit's exact outcome distribution. Times are medians.

Run: python bench/bench_tarnel.py
"""
import math

import numpy as np

import velmora3.core as core
from velmora_alg.Tarnel import tarnel
from timing import interleaved, median_of
from velmora_alg.Tarnel.Tarnel import (
    _QMachine,
    _cnot_cir,
    _measure_cir,
    _phase_estimation_cir,
    _phase_estimation_reverse_cir,
    _preprocessing,
    _transition_cir,
    _transition_reverse_cir,
)

SAMPLES = np.array([[-1, 2], [-2, -1], [-1, -2], [1, 3], [2, 1], [3, 2]])


SHOTS = 8192


def report(label, seconds):
    print(f"{label:<62s} {seconds * 1e6:10.1f} us")


def program_from_python(sample):
    _, A = _preprocessing(sample)
    lam = np.linalg.eig(A)[0]
    tao = np.sum(lam) / 2
    qm = _QMachine(5, 5)
    q = qm.q_list
    cir = (core.QCircuit() << _phase_estimation_cir(q, lam, tao) << _transition_cir(q) << _cnot_cir(q)
           << _transition_reverse_cir(q) << _phase_estimation_reverse_cir(q, lam, tao))
    return qm, core.QProg() << cir << _measure_cir(None, q, q)


def run_from_python(sample):
    qm, prog = program_from_python(sample)
    qm.machine.run(prog, SHOTS)
    return qm.machine.result().get_prob_dict(qm.q_list)


def qiskit_circuit():
    """The middle-case program (tao between the eigenvalues) in qiskit's gates."""
    from qiskit import QuantumCircuit

    pi = math.pi
    qc = QuantumCircuit(5, 5)
    # phase estimation
    qc.h(1); qc.h(2)
    qc.cu(-pi / 2, -pi / 2, pi / 2, 0, 2, 3)
    qc.p(3 * pi / 4, 2); qc.cx(1, 3)
    qc.swap(1, 2); qc.h(2); qc.cp(-pi / 2, 1, 2); qc.h(1)
    # transition, flag, reverse transition
    qc.x(2); qc.cx(2, 1)
    qc.x(1); qc.x(2); qc.ccx(1, 2, 0); qc.x(1); qc.x(2); qc.x(0)
    qc.cx(2, 1); qc.x(2)
    # reverse phase estimation
    qc.h(1); qc.cp(pi / 2, 1, 2); qc.h(2); qc.swap(1, 2)
    qc.cx(1, 3); qc.p(-3 * pi / 4, 2)
    qc.cu(-pi / 2, pi / 2, -pi / 2, 0, 2, 3)
    qc.h(1); qc.h(2)
    qc.measure(range(5), range(5))
    return qc


def total_variation(a, b):
    return 0.5 * sum(abs(a.get(k, 0.0) - b.get(k, 0.0)) for k in set(a) | set(b))


def main():
    report("tarnel, six samples, k=1 (two runs, 8192 shots)", median_of(200, tarnel, SAMPLES, 1))
    report("tarnel, six samples, k=2", median_of(200, tarnel, SAMPLES, 2))
    big = np.random.default_rng(0).normal(size=(10000, 2))
    report("tarnel, 10000 samples, k=1", median_of(50, tarnel, big, 1))
    try:
        from qiskit import transpile
        from qiskit.quantum_info import Statevector
        from qiskit_aer import AerSimulator
    except ImportError:
        report("same program assembled from velmora3's Python objects, run", median_of(200, run_from_python, SAMPLES))
        print("qiskit-aer not installed: no comparison")
        return
    sim = AerSimulator(seed_simulator=1)
    circuit = transpile(qiskit_circuit(), sim)
    medians, results = interleaved(200, {
        "ours": lambda: run_from_python(SAMPLES),
        "aer": lambda: sim.run(circuit, shots=SHOTS).result().get_counts()})
    report("same program assembled from velmora3's Python objects, run", medians["ours"])
    report("qiskit-aer: the same circuit, 8192 shots (transpiled once)", medians["aer"])
    exact = Statevector(qiskit_circuit().remove_final_measurements(inplace=False)).probabilities_dict()
    ours = results["ours"]
    aer = {k: v / SHOTS for k, v in results["aer"].items()}
    distances = [total_variation(ours, exact), total_variation(aer, exact)]
    print(f"sampled outcomes against the exact distribution, total variation: velmora3 {distances[0]:.4f}, "
          f"qiskit-aer {distances[1]:.4f} (8192 shots: sampling noise below 0.03)")
    if max(distances) > 0.03:
        raise SystemExit("the sampled outcomes differ from the circuit's distribution beyond sampling noise")


if __name__ == "__main__":
    main()
