"""How the cost grows: engine time per gate against qubit count, and the
quantum kernel's time against the number of samples. Draws both as PNG files.

    python bench/bench_scaling.py [--out bench/figures] [--max-qubits 26]

Engine: `layered_random` circuits (RX/RY/RZ on every qubit, then CNOT/CZ on
neighbouring pairs), StateVector(n).evolve, median of a few runs divided by the
number of gates, single-threaded (OMP_NUM_THREADS=1 in a subprocess) and on
all cores; qulacs beside it when installed (same circuit, reused state).
Kernel: QuantumKernel_tessik(n_qbits=2).evaluate(x) on N random 2-feature
samples, N from 10 to 400.
"""
import argparse
import json
import os
import pathlib
import statistics
import subprocess
import sys
import time

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))


def median_time(fn, reps):
    times = []
    for _ in range(reps):
        start = time.perf_counter()
        fn()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def engine_worker(library, sizes):
    """Seconds per gate for each size, in this process's thread setting."""
    import circuits

    out = {}
    for n in sizes:
        depth = 10 if n <= 20 else 2
        gates = circuits.layered_random(n, depth=depth)
        reps = 5 if n <= 22 else 2
        if library == "velmora3":
            from velmora3.quantum_info import StateVector

            circuit, state = circuits.to_velmora(gates), StateVector(n)
            seconds = median_time(lambda: state.evolve(circuit), reps)
        else:
            import qulacs

            circuit, state = circuits.to_qulacs(gates, n), qulacs.QuantumState(n)

            def run():
                state.set_zero_state()
                circuit.update_quantum_state(state)

            seconds = median_time(run, reps)
        out[n] = seconds / len(gates)
    return out


def engine_series(library, sizes, threads):
    env = dict(os.environ)
    if threads == 1:
        env.update(OMP_NUM_THREADS="1", QULACS_NUM_THREADS="1")
    code = (f"import json, sys; sys.path.insert(0, {str(HERE)!r}); import bench_scaling as b; "
            f"print(json.dumps(b.engine_worker({library!r}, {sizes!r})))")
    done = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True)
    if done.returncode != 0:
        print(f"{library} ({threads} threads) failed: {done.stderr.strip().splitlines()[-1:]}")
        return None
    return {int(k): v for k, v in json.loads(done.stdout.strip().splitlines()[-1]).items()}


def kernel_series(counts):
    import numpy as np

    from velmora_alg.QSVM import QuantumKernel_tessik

    kernel = QuantumKernel_tessik(n_qbits=2)
    rng = np.random.default_rng(5)
    out = {}
    for n in counts:
        x = rng.uniform(0, 2 * np.pi, (n, 2))
        out[n] = median_time(lambda: kernel.evaluate(x), 3)
    return out


def plot(series, xlabel, ylabel, title, path, logy=True):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    fig, ax = plt.subplots(figsize=(6, 4))
    for label, points in series.items():
        if points:
            xs = sorted(points)
            ax.plot(xs, [points[x] for x in xs], marker="o", label=label)
    if logy:
        ax.set_yscale("log")
    ax.set_xlabel(xlabel)
    ax.set_ylabel(ylabel)
    ax.set_title(title)
    ax.grid(True, alpha=0.3)
    ax.legend()
    fig.tight_layout()
    fig.savefig(path, dpi=100)
    plt.close(fig)


def measure(out_dir, max_qubits=26):
    """Both scaling series and their figures; returns the figures' data."""
    out_dir = pathlib.Path(out_dir)
    out_dir.mkdir(parents=True, exist_ok=True)
    sizes = list(range(10, max_qubits + 1, 2))
    engine = {}
    for threads in (1, "all"):
        engine[f"velmora3, {threads} thread{'s' if threads != 1 else ''}"] = engine_series("velmora3", sizes, threads)
        try:
            import qulacs  # noqa: F401
        except ImportError:
            continue
        engine[f"qulacs, {threads} thread{'s' if threads != 1 else ''}"] = engine_series("qulacs", sizes, threads)
    engine_ns = {k: {n: s * 1e9 for n, s in v.items()} for k, v in engine.items() if v}
    plot(engine_ns, "qubits", "time per gate (ns)", "Engine: time per gate", out_dir / "engine_time_per_gate.png")
    kernel = kernel_series([10, 25, 50, 100, 200, 400])
    plot({"QuantumKernel_tessik.evaluate (symmetric)": kernel}, "samples", "seconds",
         "Quantum kernel: time against samples", out_dir / "kernel_time_per_samples.png")
    return {"engine_ns_per_gate": engine_ns, "kernel_seconds": kernel}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=str(HERE / "figures"))
    parser.add_argument("--max-qubits", type=int, default=26)
    args = parser.parse_args()
    result = measure(args.out, args.max_qubits)
    for label, points in result["engine_ns_per_gate"].items():
        print(label, {n: round(v, 1) for n, v in points.items()})
    print("kernel", {n: round(v, 4) for n, v in result["kernel_seconds"].items()})


if __name__ == "__main__":
    main()
