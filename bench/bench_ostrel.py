"""Training time of the variational singular value decomposition.

Ostrel_min (SLSQP with finite-difference gradients, every loss evaluation a
fresh exact simulation) on random 8 x 8 and 16 x 16 matrices, with the final
loss and the largest singular values against numpy's. Times are medians of 3
trainings from the same starting point.

Run: python bench/bench_ostrel.py
"""
import statistics

import numpy as np

from velmora_alg.Ostrel import SVD

from timing import MIN_REPEATS, seconds_of


def main():
    for size, depth in [(8, 8), (16, 8)]:
        np.random.seed(size)
        matrix = np.random.rand(size, size)
        svd = SVD(matrix, depth=depth)
        calls = 0
        loss = svd.loss

        def counted(ls, return_type=True):
            nonlocal calls
            calls += 1
            return loss(ls, return_type)

        times = []
        for _ in range(MIN_REPEATS):
            np.random.seed(1000 + size)   # the same random starting parameters every time
            seconds, par = seconds_of(svd.Ostrel_min)
            times.append(seconds)
        seconds = statistics.median(times)
        np.random.seed(1000 + size)
        svd.loss = counted
        svd.Ostrel_min()
        del svd.loss
        estimates = np.sort(np.diag(svd.return_diag(par)))[::-1]
        exact = np.linalg.svd(matrix, compute_uv=False)
        print(f"{size:>2} x {size:<2} depth {depth}: Ostrel_min {seconds:7.3f} s, {calls} loss evaluations "
              f"({seconds / calls * 1e6:.1f} us each), final loss {svd.loss(par):.3e}, "
              f"largest singular values {estimates[:3].round(4)} vs numpy {exact[:3].round(4)}")


if __name__ == "__main__":
    main()
