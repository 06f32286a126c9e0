"""How the cost grows: engine time per gate against qubit count, and the quantum
kernel's time against the number of samples. Draws both as PNG files.

    python bench/bench_scaling.py [--out bench/figures] [--max-qubits 26]

Engine: the brick-wall circuit of bench_engine.py (10 layers of RX/RY/RZ on
every qubit, then CNOT/CZ on neighbouring pairs), the same depth at every size,
StateVector(n).evolve against qulacs's update_quantum_state on the circuit as
built (a reused state), one thread and all cores; median of 3 repetitions
(5 below 20 qubits) divided by the number of gates, the two libraries
alternating. Their final states are compared at every size.
Kernel: QuantumKernel_tessik(n_qbits=2).evaluate(x) against qiskit-machine-
learning's FidelityStatevectorKernel(shots=1024) (the same method: one state
per sample, a binomial draw per entry) on N random 2-feature samples, N from
10 to 400, both symmetric; both compared with the exact kernel.
"""
import argparse
import pathlib
import sys

import numpy as np

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

from bench_engine import compare_answers, interleaved_times  # noqa: E402
from timing import MIN_REPEATS, interleaved  # noqa: E402
from workers import Worker, thread_env  # noqa: E402

CASE = "brick"
LIBRARIES = ("velmora3", "qulacs")


def engine_series(sizes, threads, progress):
    """library -> {n: seconds per gate} on `threads`."""
    out = {lib: {} for lib in LIBRARIES}
    workers = {lib: Worker("bench_engine", thread_env(threads)) for lib in LIBRARIES}
    try:
        for n in sizes:
            progress(f"  engine, {n} qubits, {threads} thread(s) ...")
            gates = [w.call("prepare", lib, CASE, n, threads) for lib, w in workers.items()][0]
            medians = interleaved_times(workers, MIN_REPEATS if n >= 20 else 5)
            compare_answers({lib: w.call("answer") for lib, w in workers.items()}, f"{CASE} on {n} qubits")
            for w in workers.values():
                w.call("drop")
            for lib in LIBRARIES:
                out[lib][n] = medians[lib] / gates
    finally:
        for w in workers.values():
            w.close()
    return out


def kernel_series(counts, progress):
    """label -> {N: seconds} for ours and the peer's kernel with the same method."""
    from velmora_alg.QSVM import QuantumKernel_tessik

    from bench_qsvm import check_against_exact, peer_kernels

    ours = QuantumKernel_tessik(n_qbits=2)
    peer = peer_kernels()
    rng = np.random.default_rng(5)
    out = {"velmora_alg": {}, "qiskit-machine-learning": {}} if peer else {"velmora_alg": {}}
    for n in counts:
        progress(f"  kernel, {n} samples ...")
        x = rng.uniform(0, 2 * np.pi, (n, 2))
        runners = {"velmora_alg": lambda: ours.evaluate(x)}
        if peer:
            runners["qiskit-machine-learning"] = lambda: peer["statevector"].evaluate(x)
        medians, results = interleaved(MIN_REPEATS, runners)
        if peer:
            exact = peer["exact"].evaluate(x)
            for label, matrix in results.items():
                check_against_exact(label, matrix, exact, symmetric_peer=label != "velmora_alg")
        for label, seconds in medians.items():
            out[label][n] = seconds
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


def measure(out_dir, max_qubits, max_samples, progress):
    """Both scaling series and their figures; returns the figures' data."""
    out_dir = pathlib.Path(out_dir)
    out_dir.mkdir(parents=True, exist_ok=True)
    sizes = list(range(10, max_qubits + 1, 2))
    engine = {}
    for threads in ("1", "all"):
        for lib, points in engine_series(sizes, threads, progress).items():
            engine[f"{lib}, {'1 thread' if threads == '1' else 'all threads'}"] = points
    engine_ns = {k: {n: s * 1e9 for n, s in v.items()} for k, v in engine.items()}
    plot(engine_ns, "qubits", "time per gate (ns)", f"Engine: time per gate ({CASE}, 10 layers)",
         out_dir / "engine_time_per_gate.png")
    counts = [c for c in (10, 25, 50, 100, 200, 400) if c <= max_samples]
    kernel = kernel_series(counts, progress)
    plot({f"{label} (symmetric, 1024 shots)": v for label, v in kernel.items()}, "samples", "seconds",
         "Quantum kernel: time against samples", out_dir / "kernel_time_per_samples.png")
    return engine_ns, kernel


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=str(HERE / "figures"))
    parser.add_argument("--max-qubits", type=int, default=26)
    parser.add_argument("--max-samples", type=int, default=400)
    args = parser.parse_args()

    def progress(text):
        print(text, file=sys.stderr, flush=True)

    engine_ns, kernel = measure(args.out, args.max_qubits, args.max_samples, progress)
    print(f"engine, {CASE} circuit of 10 layers at every size: nanoseconds per gate, median of 3 or 5 "
          f"repetitions alternating the libraries; final states compared at every size")
    sizes = sorted(next(iter(engine_ns.values())))
    head = f"{'qubits':>6}" + "".join(f"{label:>24}" for label in engine_ns)
    print(head)
    for n in sizes:
        print(f"{n:>6}" + "".join(f"{engine_ns[label][n]:>24,.0f}" for label in engine_ns))
    for threads in ("1 thread", "all threads"):
        ratios = {n: engine_ns[f"qulacs, {threads}"][n] / engine_ns[f"velmora3, {threads}"][n] for n in sizes}
        print(f"qulacs / velmora3, {threads}: " + ", ".join(f"{n}: {r:.2f}" for n, r in ratios.items()))
    print()
    print("kernel, symmetric, 1024 shots: seconds, median of 3 alternating; every matrix checked against the exact kernel")
    print(f"{'samples':>7}" + "".join(f"{label:>26}" for label in kernel) + f"{'ratio':>8}")
    for n in sorted(kernel["velmora_alg"]):
        cells = "".join(f"{kernel[label][n]:>26.4f}" for label in kernel)
        peer = kernel.get("qiskit-machine-learning", {}).get(n)
        print(f"{n:>7}{cells}{peer / kernel['velmora_alg'][n] if peer else float('nan'):>8.0f}")


if __name__ == "__main__":
    main()
