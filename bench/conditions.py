"""How busy the machine is with work other than the benchmark's own.

The load average counts the benchmark's own threads too, and it lags by a
minute or more, so it cannot tell whether *other* work was running during a
measurement. Here the processor time of the whole machine (/proc/stat) is read
together with that of the benchmark's process tree (/proc/<pid>/stat of this
process and of all its descendants, reaped children included), and the
difference is the number of cores that other processes kept busy.
"""
import os
import statistics
import threading
import time

TICKS = os.sysconf("SC_CLK_TCK")


def machine_busy_ticks():
    """Processor time spent outside idle and iowait, all cores, since boot."""
    with open("/proc/stat") as f:
        fields = [int(v) for v in f.readline().split()[1:]]
    user, nice, system, idle, iowait, irq, softirq, steal = (fields + [0] * 8)[:8]
    return user + nice + system + irq + softirq + steal


def _process_table():
    """pid -> (parent pid, ticks of the process and of its reaped children)."""
    table = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                text = f.read()
        except OSError:
            continue
        # The command name may hold spaces and parentheses: split after the last ')'.
        fields = text[text.rfind(")") + 2:].split()
        parent = int(fields[1])
        utime, stime, cutime, cstime = (int(v) for v in fields[11:15])
        table[int(entry)] = (parent, utime + stime + cutime + cstime)
    return table


def tree_ticks(root=None):
    """Processor time of `root` (this process by default) and every live
    descendant, each counting the children it has reaped, so a child that
    ends moves its time into its parent's count without a gap."""
    root = os.getpid() if root is None else root
    table = _process_table()
    children = {}
    for pid, (parent, _) in table.items():
        children.setdefault(parent, []).append(pid)
    total, stack = 0, [root]
    while stack:
        pid = stack.pop()
        if pid in table:
            total += table[pid][1]
            stack.extend(children.get(pid, ()))
    return total


def other_cores(interval):
    """Cores kept busy by other processes during the next `interval` seconds
    (this process and its descendants excluded)."""
    busy, ours = machine_busy_ticks(), tree_ticks()
    time.sleep(interval)
    return max(0.0, (machine_busy_ticks() - busy - (tree_ticks() - ours)) / TICKS / interval)


def load_average():
    return " ".join(f"{x:.1f}" for x in os.getloadavg())


class OtherWorkMonitor:
    """Samples, once a second in a background thread, the cores that other
    processes keep busy while the benchmark runs; gives their mean and the
    largest ten-second mean."""

    def __init__(self, period=1.0):
        self.period = period
        self.samples = []
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._stop.set()
        self._thread.join()

    def _run(self):
        busy, ours, then = machine_busy_ticks(), tree_ticks(), time.monotonic()
        while not self._stop.wait(self.period):
            busy2, ours2, now = machine_busy_ticks(), tree_ticks(), time.monotonic()
            self.samples.append(max(0.0, (busy2 - busy - (ours2 - ours)) / TICKS / (now - then)))
            busy, ours, then = busy2, ours2, now

    def mean(self):
        return statistics.fmean(self.samples) if self.samples else 0.0

    def peak(self, window=10):
        if len(self.samples) < window:
            return self.mean()
        return max(statistics.fmean(self.samples[i:i + window]) for i in range(len(self.samples) - window + 1))


def wait_for_quiet(threshold, budget, window=10.0, report=print):
    """Waits until other processes use fewer than `threshold` cores over a
    `window`-second measurement, for at most `budget` seconds.

    Returns (quiet, seconds waited, the last measurement in cores).
    """
    start = time.monotonic()
    while True:
        cores = other_cores(window)
        waited = time.monotonic() - start
        if cores < threshold:
            return True, waited, cores
        if waited + window > budget:
            return False, waited, cores
        report(f"  waiting for a quiet machine: other processes use {cores:.1f} cores "
               f"(threshold {threshold:.1f}), load average {load_average()}, waited {waited:.0f} s")
