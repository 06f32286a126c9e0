"""Choose 3 of 6 features with a Hamming-weight-preserving circuit."""
import matplotlib.pyplot as plt
import numpy as np

from velmora_alg.RoVAV import Feature_Selection


def run(out_dir):
    rng = np.random.default_rng(2)
    quadratic = rng.random((6, 6))
    quadratic = (quadratic + quadratic.T) / 2
    linear = -rng.random(6)
    model = Feature_Selection(quadratic, linear, 3)
    his, choice, top = model.get_his_res(rng.random(15) * np.pi)
    best = min((format(k, "06b") for k in range(64) if bin(k).count("1") == 3),
               key=lambda s: (x := np.array([int(c) for c in s])) @ quadratic @ x + linear @ x)
    print(f"   loss {his[0]:.4f} -> {his[-1]:.4f} over {len(his) - 1} iterations")
    print(f"   chosen features {choice} (exhaustive optimum {[int(c) for c in best]})")
    print(f"   most probable choices: {dict(list(top.items())[:3])}")
    plt.plot(range(1, len(his) + 1), his)
    plt.xlabel("iteration")
    plt.ylabel("expected objective")
    plt.title("Feature selection training")
    plt.savefig(out_dir / "feature_selection_loss.png")
    plt.clf()
    print(f"   figure: {out_dir / 'feature_selection_loss.png'}")
