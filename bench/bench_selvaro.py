"""Timings of quantum k-means (velmora_alg.QKmeans.Selvaro): one swap test as a
three-qubit program, the same test drawn from the exact overlap, and whole fits.
With qiskit-aer installed, the same swap test on AerSimulator for comparison,
its loops alternating with ours; every swap test's outcome frequency is
compared with the exact (1 + |<a|b>|^2) / 2. Times are medians of 3 or more.

Run: python bench/bench_selvaro.py
"""
import contextlib
import importlib
import io

import numpy as np

import velmora3.core as core
from velmora3.core import CPUQVM, QCircuit, QProg, SWAP, U3, H, measure
from timing import interleaved, median_of

selvaro = importlib.import_module("velmora_alg.QKmeans.Selvaro")


def report(label, seconds, per=1):
    print(f"{label:<64s} {seconds / per * 1e6:11.2f} us")


def swap_test_through_python(theta0, phi0, theta, phi):
    """The swap test built with the framework's Python objects, one distance."""
    machine = CPUQVM()
    prog = QProg(3)
    q = prog.qubits()
    cir = QCircuit()
    cir << H(q[2]) << U3(q[0], theta0, phi0, 0) << U3(q[1], theta, phi, 0)
    cir << SWAP(q[0], q[1]).control(q[2]) << H(q[2])
    prog << cir << measure(q[2], q[2])
    machine.run(prog, 1024)
    return machine.result().get_prob_dict([q[2]])


def repeat(n, f, *args):
    for _ in range(n):
        result = f(*args)
    return result


def exact_zero_probability(theta0, phi0, theta, phi):
    """P(ancilla 0) of the swap test: (1 + |<a|b>|^2) / 2 for a = U3(theta0, phi0, 0)|0>, b likewise."""
    def state(t, p):
        return np.array([np.cos(t / 2), np.exp(1j * p) * np.sin(t / 2)])
    return (1 + abs(np.vdot(state(theta0, phi0), state(theta, phi))) ** 2) / 2


def aer_swap_test():
    try:
        from qiskit import QuantumCircuit, transpile
        from qiskit_aer import AerSimulator
    except ImportError:
        return None
    backend = AerSimulator(seed_simulator=1)
    qc = QuantumCircuit(3, 1)
    qc.h(2)
    qc.u(0.3, 1.0, 0, 0)
    qc.u(2.0, 0.5, 0, 1)
    qc.cswap(2, 0, 1)
    qc.h(2)
    qc.measure(2, 0)
    compiled = transpile(qc, backend)

    def run():
        counts = backend.run(compiled, shots=1024).result().get_counts()
        return {"0": counts.get("0", 0) / 1024, "1": counts.get("1", 0) / 1024}
    return run


def main():
    core.seed(1)
    n = 2000
    angles = (0.3, 1.0, 2.0, 0.5)
    exact = exact_zero_probability(*angles)
    aer = aer_swap_test()
    loops = {"python": lambda: repeat(n, swap_test_through_python, *angles),
             "c++": lambda: repeat(n, selvaro._SelvaroCircuit, *angles)}
    if aer is not None:
        loops["aer"] = lambda: repeat(n // 10, aer)
    medians, results = interleaved(3, loops)
    report("swap test via velmora3.core Python objects (per test)", medians["python"], n)
    report("_SelvaroCircuit: 3-qubit program in C++ (per test)", medians["c++"], n)
    point, centroids = [0.2, -0.3], [[0.5, 0.5], [-0.4, 0.1], [0.9, -0.9]]
    report("_point_centroid_distances, k=3 (per call)",
           median_of(3, repeat, n, selvaro._point_centroid_distances, point, centroids, 3), n)
    if aer is not None:
        report("qiskit-aer AerSimulator swap test, 1024 shots (per test)", medians["aer"], n // 10)
    frequencies = {label: float(result["0"]) for label, result in results.items()}
    print("P(ancilla 0) of the last timed test: " + ", ".join(f"{k} {v:.4f}" for k, v in frequencies.items())
          + f"; exact {exact:.4f}")
    # 1024 shots: a standard deviation below 0.016.
    if any(abs(v - exact) > 0.07 for v in frequencies.values()):
        raise SystemExit("a swap test is off the exact probability by more than sampling noise")

    rng = np.random.default_rng(2)
    for rows, k in [(300, 3), (3000, 3), (3000, 8)]:
        centres = rng.uniform(-0.7, 0.7, size=(k, 2))
        data = np.clip(np.vstack([rng.normal(c, 0.08, size=(rows // k, 2)) for c in centres]), -1, 1)
        np.random.seed(3)
        with contextlib.redirect_stdout(io.StringIO()):
            t = median_of(3, selvaro.Selvaro(k, 0.001).fit, data)
        report(f"Selvaro({k}, 0.001).fit, {len(data)} rows (whole fit)", t)


if __name__ == "__main__":
    main()
