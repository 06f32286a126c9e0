"""Project two-feature data onto its principal direction by phase estimation."""
import numpy as np
import velmora3.core

from velmora_alg.Tarnel import tarnel


def run(out_dir):
    velmora3.core.seed(11)
    data = np.array([[-1, 2], [-2, -1], [-1, -2], [1, 3], [2, 1], [3, 2]])
    projected = tarnel(data, 1).ravel()
    centred = data - data.mean(axis=0)
    direction = np.linalg.eigh(centred.T @ centred)[1][:, -1]
    direction *= np.sign(direction[0])
    print(f"   data: {data.tolist()}")
    print(f"   quantum projection:  {np.round(projected, 3)}")
    classical = centred @ direction
    ratio = projected / classical
    print(f"   classical projection onto {np.round(direction, 3)}: {np.round(classical, 3)}")
    print(f"   ratio quantum / classical: {np.round(ratio, 2)} (one constant: the same direction, "
          f"read out unnormalised)")
