"""Timing helpers shared by the benchmark scripts.

Every figure is the median of at least three repetitions, and when two or more
libraries are compared their repetitions alternate (ours, the peer's, the
peer's, ours, ...), so that a change of machine load during the run slows all
of them alike instead of one library's whole block.
"""
import statistics
import time

MIN_REPEATS = 3


def seconds_of(f, *args, **kwargs):
    """(seconds, result) of one call f(*args, **kwargs)."""
    start = time.perf_counter()
    result = f(*args, **kwargs)
    return time.perf_counter() - start, result


def interleaved(repeats, runners):
    """Runs each callable of `runners` (label -> f) `repeats` times, alternating
    between them, the order reversed on every other repetition.

    Returns (medians, results): label -> median seconds, and label -> the result
    of its last call (for checking the answers of what was timed).
    """
    repeats = max(repeats, MIN_REPEATS)
    labels = list(runners)
    times = {label: [] for label in labels}
    results = {}
    for r in range(repeats):
        for label in (labels if r % 2 == 0 else labels[::-1]):
            seconds, results[label] = seconds_of(runners[label])
            times[label].append(seconds)
    return {label: statistics.median(t) for label, t in times.items()}, results


def median_of(repeats, f, *args, **kwargs):
    """The median time of `repeats` calls (at least three) of f(*args, **kwargs), in seconds."""
    medians, _ = interleaved(repeats, {"f": lambda: f(*args, **kwargs)})
    return medians["f"]


def fmt_time(seconds):
    """A duration with a unit that keeps three or four significant digits."""
    if seconds is None:
        return "-"
    if seconds < 1e-3:
        return f"{seconds * 1e6:.1f} us"
    if seconds < 1:
        return f"{seconds * 1e3:.1f} ms"
    return f"{seconds:.2f} s"


def fmt_ratio(peer, ours):
    """peer / ours as '12.3x' (above 1: ours is faster), '-' when either is missing."""
    if not peer or not ours:
        return "-"
    ratio = peer / ours
    return f"{ratio:,.0f}x" if ratio >= 100 else f"{ratio:.2f}x"
