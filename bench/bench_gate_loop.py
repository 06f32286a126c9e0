"""Times the engine's gate loop on its own: StateVector(n).evolve of a random
layered circuit (bench/circuits.py) at 24 qubits, single-threaded and on all
cores, each in its own subprocess (OMP_NUM_THREADS is read at start-up).

The evolve runs the way every long call does: without the GIL, with the
cancellation check installed that Ctrl-C needs, so the figures include the
cost of polling it. To compare two builds, run this script with each build's
interpreter (or PYTHONPATH) and compare the medians.

    python bench/bench_gate_loop.py                 # 24 qubits, 7 repetitions
    python bench/bench_gate_loop.py --qubits 22 --repeats 11
"""
import argparse
import os
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

CHILD = """
import sys, time
sys.path.insert(0, {here!r})
import circuits, velmora3
from velmora3.quantum_info import StateVector
circuit = circuits.to_velmora(circuits.layered_random({n}, depth={depth}))
StateVector({n}).evolve(circuit)   # first touch of the pages, thread team started
times = []
for _ in range({repeats}):
    start = time.perf_counter()
    StateVector({n}).evolve(circuit)
    times.append(time.perf_counter() - start)
print(velmora3.__file__)
print(" ".join(repr(t) for t in times))
"""


def run(n, depth, repeats, threads):
    env = dict(os.environ)
    if threads:
        env["OMP_NUM_THREADS"] = str(threads)
    code = CHILD.format(here=HERE, n=n, depth=depth, repeats=repeats)
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, env=env, check=True).stdout
    where, times = out.strip().splitlines()
    return where, [float(t) for t in times.split()]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--qubits", type=int, default=24)
    parser.add_argument("--depth", type=int, default=10)
    parser.add_argument("--repeats", type=int, default=7)
    args = parser.parse_args()
    for threads in (1, None):
        where, times = run(args.qubits, args.depth, args.repeats, threads)
        label = "1 thread" if threads else "all threads"
        print(f"{label:12s} median {statistics.median(times) * 1e3:8.1f} ms  best {min(times) * 1e3:8.1f} ms"
              f"  ({args.qubits} qubits, {args.depth} layers; {where})")


if __name__ == "__main__":
    main()
