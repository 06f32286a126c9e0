"""Singular values of a random 4 x 4 matrix by training two ansatz circuits."""
import numpy as np

from velmora_alg.Ostrel import SVD


def run(out_dir):
    np.random.seed(3)
    matrix = np.random.rand(4, 4)
    svd = SVD(matrix, depth=4)
    par = svd.Ostrel_min()
    estimates = np.sort(np.diag(svd.return_diag(par)))[::-1]
    print(f"   trained loss {svd.loss(par):.2e}")
    print(f"   singular values: {np.round(estimates, 4)}")
    print(f"   numpy's svd:     {np.round(np.linalg.svd(matrix, compute_uv=False), 4)}")
