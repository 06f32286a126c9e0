"""Encode a normal density by its 20 largest Fourier coefficients."""
import matplotlib.pyplot as plt
import numpy as np

from velmora_alg.Pimbrel import QSpare_Code


def run(out_dir):
    x = np.linspace(-4, 4, 2**10)
    p = np.exp(-x**2 / 2)
    p /= p.sum()
    for mode, cut in [("fourier", 20), ("walsh", 20), ("fourier", 1024)]:
        res = np.asarray(QSpare_Code(p, cut_length=cut, mode=mode).Quantum_Res())
        print(f"   {mode:>7}, {cut:>4} of 1024 coefficients: total variation distance "
              f"{0.5 * np.abs(res - p).sum():.4f}")
        if (mode, cut) == ("fourier", 20):
            plt.plot(x, p, label="input")
            plt.plot(x, res, "--", label="encoded, 20 Fourier coefficients")
    plt.legend()
    plt.title("Sparse state encoding")
    plt.savefig(out_dir / "sparse_encoding.png")
    plt.clf()
    print(f"   figure: {out_dir / 'sparse_encoding.png'}")
