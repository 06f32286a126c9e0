"""Quantum PCA: tarnel's read-out compared with classical PCA scores."""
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
    classical = centred @ direction
    diagonal = centred.sum(axis=1) / np.sqrt(2)
    print(f"   data: {data.tolist()}")
    print(f"   tarnel(data, 1):     {np.round(projected, 3)}")
    print(f"   scores on the diagonal axis [1, 1]/sqrt(2), times 2**0.25: {np.round(2 ** 0.25 * diagonal, 3)}")
    print(f"   classical PCA scores on {np.round(direction, 3)}: {np.round(classical, 3)}")
    print(f"   cosine of tarnel's values with the classical scores: {cosine(projected, classical):.3f} "
          f"(the principal axis of these data lies near the diagonal)")


def cosine(a, b):
    return abs(a @ b) / (np.linalg.norm(a) * np.linalg.norm(b))
