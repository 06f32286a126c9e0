"""k-means with swap-test distances on two clusters in the unit square."""
import numpy as np
import velmora3.core

from velmora_alg.QKmeans import Selvaro


def run(out_dir):
    np.random.seed(1)
    velmora3.core.seed(1)
    rng = np.random.default_rng(1)
    centres = np.array([[-0.7, -0.7], [0.7, 0.7]])
    data = np.vstack([c + 0.1 * rng.standard_normal((20, 2)) for c in centres])
    found, labels = Selvaro(2, 0.01).fit(data)
    order = np.argsort(found[:, 0])
    print(f"   40 points around {centres.tolist()}")
    print(f"   found centres: {found[order].round(2).tolist()}, cluster sizes {np.bincount(labels).tolist()}")
