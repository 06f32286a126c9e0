"""Timing helpers shared by the benchmark scripts."""
import time


def best_of(repeats, f, *args, **kwargs):
    """The fastest of `repeats` calls of f(*args, **kwargs), in seconds."""
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        f(*args, **kwargs)
        best = min(best, time.perf_counter() - start)
    return best
