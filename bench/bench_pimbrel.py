"""Timings of the sparse amplitude encoder QSpare_Code: Quantum_Res for a
2^16-point distribution in Fourier mode keeping 64 coefficients, with its parts
(SciPy's fft, the top-n selection, circuit building) and, for comparison, the
Walsh mode, whose transform is SymPy's pure-Python fwht.

Run: python bench/bench_pimbrel.py
"""

import numpy as np

from velmora_alg.Pimbrel import QSpare_Code
from timing import median_of


def report(label, seconds):
    print(f"{label:<62s} {seconds * 1e3:9.3f} ms")


def normal_density(n_points):
    x = np.linspace(-4, 4, n_points)
    p = np.exp(-x**2 / 2) + 0.05 * np.random.default_rng(7).random(n_points)
    return p / p.sum()


def main():
    n = 16
    p = normal_density(2**n)
    code = QSpare_Code(p, cut_length=64, mode="fourier")
    report(f"QSpare_Code(2^{n} floats)", median_of(5, QSpare_Code, p, 64, "fourier"))
    report(f"Quantum_Res, 2^{n} points, fourier, cut_length 64", median_of(10, code.Quantum_Res))
    coefficients = code.Transform(code.amp)
    report(f"  Transform (SciPy fft), 2^{n} points", median_of(10, code.Transform, code.amp))
    report(f"  select_top_n_complex_numbers, 2^{n} complex, n=64",
           median_of(10, code.select_top_n_complex_numbers, coefficients, 64))
    report(f"  quantum_cir, {n} qubits", median_of(10, code.quantum_cir, list(range(n))))
    gates = len(code.quantum_cir(list(range(n))).gates())
    out = np.array(code.Quantum_Res())
    print(f"  circuit of {gates} gates; L1 distance to the input {np.abs(out - p).sum():.4f}")

    for m in (10, 12):
        walsh = QSpare_Code(normal_density(2**m), cut_length=64)
        report(f"Quantum_Res, 2^{m} points, walsh (SymPy fwht), cut_length 64", median_of(3, walsh.Quantum_Res))


if __name__ == "__main__":
    main()
