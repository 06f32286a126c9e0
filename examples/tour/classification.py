"""The quantum kernel inside scikit-learn's SVC on two interleaved half-moons."""
import numpy as np
import velmora3.core
from sklearn.datasets import make_moons
from sklearn.svm import SVC

from velmora_alg.QSVM import QuantumKernel_tessik


def run(out_dir):
    velmora3.core.seed(3)
    x, y = make_moons(n_samples=80, noise=0.1, random_state=0)
    x = (x - x.min(axis=0)) / (x.max(axis=0) - x.min(axis=0)) * np.pi
    train, test = slice(0, 60), slice(60, 80)
    model = SVC(kernel=QuantumKernel_tessik(n_qbits=2).evaluate).fit(x[train], y[train])
    print(f"   SVC with the quantum kernel, 60 training / 20 test points: "
          f"train accuracy {model.score(x[train], y[train]):.2f}, test accuracy {model.score(x[test], y[test]):.2f}")
