"""Support vector regression with the fidelity kernel; the fitted surface as a figure."""
import matplotlib.pyplot as plt
import numpy as np

from velmora_alg.Wendix import Quantum_SVR


def run(out_dir):
    rng = np.random.default_rng(1)
    x = rng.uniform(-1, 1, (60, 2))
    y = np.sin(2 * x[:, 0]) + 0.5 * x[:, 1]
    model = Quantum_SVR(x, y)
    predicted, target = model.get_res()
    print(f"   60 samples of sin(2a) + b/2: mean absolute error {np.abs(predicted - target).mean():.3f} "
          f"(targets spread {np.std(target):.3f})")
    show = plt.show
    plt.show = lambda *args, **kwargs: plt.savefig(out_dir / "regression_surface.png")
    try:
        model.show_res()
    finally:
        plt.show = show
        plt.close("all")
    print(f"   figure: {out_dir / 'regression_surface.png'}")
