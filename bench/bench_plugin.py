"""Timings of the circuit toolkit's heavy paths: validating a 20-qubit outcome
list and building the Fourier transform of 200 qubits.

Run: python bench/bench_plugin.py
"""

import numpy as np

from velmora_alg.plugin import QFT, parse_quantum_result_dict, parse_quantum_result_list, qft
from timing import median_of


def report(label, seconds):
    print(f"{label:<58s} {seconds * 1e3:9.3f} ms")


def main():
    n = 20
    raw = np.random.default_rng(1).random(2**n)
    probs = (raw / raw.sum()).tolist()
    qubits = list(range(n))
    report(f"parse_quantum_result_list, 2^{n} floats, select_max=-1",
           median_of(5, parse_quantum_result_list, probs, qubits, select_max=-1))
    report(f"parse_quantum_result_list, 2^{n} floats, select_max=10",
           median_of(5, parse_quantum_result_list, probs, qubits, 10))
    report(f"parse_quantum_result_list, 2^{n} floats, select_max=2^{n}",
           median_of(3, parse_quantum_result_list, probs, qubits, 2**n))

    m = 16
    as_dict = {format(k, f"0{m}b"): p for k, p in enumerate((raw[: 2**m] / raw[: 2**m].sum()).tolist())}
    report(f"parse_quantum_result_dict, 2^{m} entries, select_max=-1",
           median_of(5, parse_quantum_result_dict, as_dict, list(range(m))))
    report(f"parse_quantum_result_dict, 2^{m} entries, select_max=10",
           median_of(5, parse_quantum_result_dict, as_dict, list(range(m)), 10))

    register = list(range(200))
    report("QFT of 200 qubits (20 200 gates)", median_of(5, QFT, register))
    report("qft of 200 qubits", median_of(5, qft, register))
    report("QFT of 1000 qubits (500 500 gates)", median_of(3, QFT, list(range(1000))))


if __name__ == "__main__":
    main()
