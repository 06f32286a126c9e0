"""Timings of quantum principal component analysis (velmora_alg.Tarnel).

One tarnel call: centring with numpy, a 2x2 eigen-decomposition, a preliminary
run, then the 34-gate, five-qubit program sampled 8192 times. Compared with
the same program assembled from velmora3's Python objects and with qiskit-aer
sampling the same circuit (when installed).

Run: python bench/bench_tarnel.py
"""
import math
import time

import numpy as np

import velmora3.core as core
from velmora_alg.Tarnel import tarnel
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


def best_of(repeats, f, *args):
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        f(*args)
        best = min(best, time.perf_counter() - start)
    return best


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
    qm.machine.run(prog, 8192)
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


def main():
    report("tarnel, six samples, k=1 (two runs, 8192 shots)", best_of(200, tarnel, SAMPLES, 1))
    report("tarnel, six samples, k=2", best_of(200, tarnel, SAMPLES, 2))
    big = np.random.default_rng(0).normal(size=(10000, 2))
    report("tarnel, 10000 samples, k=1", best_of(50, tarnel, big, 1))
    report("same program assembled from velmora3's Python objects, run", best_of(200, run_from_python, SAMPLES))
    try:
        from qiskit import transpile
        from qiskit_aer import AerSimulator
    except ImportError:
        print("qiskit-aer not installed: no comparison")
        return
    sim = AerSimulator()
    circuit = transpile(qiskit_circuit(), sim)
    report("qiskit-aer: the same circuit, 8192 shots (transpiled once)",
           best_of(200, lambda: sim.run(circuit, shots=8192).result().get_counts()))


if __name__ == "__main__":
    main()
