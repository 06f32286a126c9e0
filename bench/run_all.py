"""Runs every benchmark against the peer libraries and regenerates BENCHMARKS.md.

    pip install ".[bench]"            # the peers: qulacs, qiskit, qiskit-aer, ...
    python bench/run_all.py           # about half an hour on 8 cores
    python bench/run_all.py --quick   # a smoke run of every script, a few minutes

Each benchmark script runs in its own process and prints its own comparison
(our time, the peer's time in the same run, their ratio and a check that both
computed the same answer); this script records the machine (processor, cache
sizes, cores, memory, load), the library versions and the command, and
stitches the outputs and the scaling figures into BENCHMARKS.md. The notes in
bench/notes.md (how the engine gets its speed, earlier figures) are appended
as they stand.
"""
import argparse
import datetime
import importlib.metadata
import os
import pathlib
import platform
import subprocess
import sys
import time

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent

# (section title, script, full-run arguments, quick-run arguments, what it compares)
BENCHMARKS = [
    ("Engine: large circuits and tiny programs", "bench_engine.py", [], ["--quick", "--sizes", "16"],
     "velmora3 against qulacs (plain, optimize_light, optimize(c, 2); a reused state) and "
     "qiskit-aer (its default fusion) at 16, 20 and 24 qubits, on one thread and on all cores, "
     "and 10,000 tiny programs against qulacs and qiskit."),
    ("Quantum kernel", "bench_qsvm.py", ["--peer-repeats", "1"], ["--repeats", "2", "--peer-repeats", "1"],
     "QuantumKernel_tessik.evaluate against qiskit-machine-learning's FidelityQuantumKernel."),
    ("Quantum support vector regression", "bench_qsvr.py", ["--repeats", "2"],
     ["--samples", "20", "--repeats", "1", "--no-sampler"],
     "Quantum_SVR.get_res against qiskit-machine-learning's QSVR."),
    ("Quadratic binary optimisation", "bench_quadratic.py", ["--seeds", "3", "--peer-timeout", "240"],
     ["--n", "6", "--seeds", "1", "--peer-timeout", "30"],
     "Grover adaptive search and QAOA against qiskit-optimization's GroverOptimizer and "
     "MinimumEigenOptimizer with QAOA."),
    ("Perturbation minimiser", "bench_kettrin.py", [], ["--quick"],
     "kettrin_minimize against qiskit-algorithms' SPSA on the same function and iteration count."),
    ("Circuit toolkit", "bench_plugin.py", [], [], "The toolkit's validators and Fourier circuits."),
    ("Sparse state encoding", "bench_pimbrel.py", [], [], "QSpare_Code.Quantum_Res on a 2^16-point distribution."),
    ("Quantum principal component analysis", "bench_tarnel.py", [], [], "tarnel against the same program "
     "built from framework objects and against qiskit-aer."),
    ("Quantum k-means", "bench_selvaro.py", [], [], "Selvaro.fit."),
    ("Singular value decomposition", "bench_ostrel.py", [], [], "SVD.Ostrel_min on 8 x 8 and 16 x 16 matrices."),
    ("How the cost grows", "bench_scaling.py", ["--out", "bench/figures"],
     ["--out", "bench/figures", "--max-qubits", "16"],
     "Engine time per gate against qubit count and kernel time against sample count."),
]

FIGURES = [("bench/figures/engine_time_per_gate.png", "Engine time per gate against qubit count"),
           ("bench/figures/kernel_time_per_samples.png", "Quantum kernel time against sample count")]

PACKAGES = ["numpy", "scipy", "scikit-learn", "qulacs", "qiskit", "qiskit-aer", "qiskit-machine-learning",
            "qiskit-optimization", "qiskit-algorithms"]


def read(path):
    try:
        return pathlib.Path(path).read_text().strip()
    except OSError:
        return None


def cache_sizes():
    """Each cache level of cpu0 as the kernel reports it, e.g. 'L1d 48K, L2 2048K'."""
    levels = []
    for index in sorted(pathlib.Path("/sys/devices/system/cpu/cpu0/cache").glob("index*")):
        level, kind, size = read(index / "level"), read(index / "type"), read(index / "size")
        if level and size:
            suffix = {"Data": "d", "Instruction": "i"}.get(kind, "")
            levels.append(f"L{level}{suffix} {size}")
    return ", ".join(levels) or "not reported"


def machine():
    model = "unknown"
    for line in (read("/proc/cpuinfo") or "").splitlines():
        if line.startswith("model name"):
            model = line.split(":", 1)[1].strip()
            break
    mem_kib = next((int(line.split()[1]) for line in (read("/proc/meminfo") or "").splitlines()
                    if line.startswith("MemTotal")), 0)
    versions = []
    for name in PACKAGES:
        try:
            versions.append(f"{name} {importlib.metadata.version(name)}")
        except importlib.metadata.PackageNotFoundError:
            versions.append(f"{name} not installed")
    return [
        f"- Processor: {model}, {os.cpu_count()} cores",
        f"- Caches (per core unless shared): {cache_sizes()}",
        f"- Memory: {mem_kib / 2**20:.0f} GiB; load average at the start "
        f"{' '.join(f'{x:.1f}' for x in os.getloadavg())}",
        f"- Python {platform.python_version()}; {', '.join(versions)}",
    ]


def run_script(script, arguments):
    path = HERE / script
    if not path.exists():
        return f"({script} is not in this tree)", 0.0
    start = time.perf_counter()
    done = subprocess.run([sys.executable, str(path), *arguments], capture_output=True, text=True, cwd=ROOT)
    seconds = time.perf_counter() - start
    output = done.stdout.strip()
    if done.returncode != 0:
        output += f"\n\n(exit status {done.returncode})\n" + "\n".join(done.stderr.strip().splitlines()[-15:])
    return output, seconds


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--quick", action="store_true", help="short runs of every script (a smoke test)")
    parser.add_argument("--only", help="comma-separated script names to run (the others are left out)")
    parser.add_argument("--output", default=str(ROOT / "BENCHMARKS.md"))
    args = parser.parse_args()
    command = "python bench/run_all.py" + (" --quick" if args.quick else "")
    lines = ["# Benchmarks", "",
             "velmora_alg and its engine velmora3 against the peer libraries, each workload timed "
             "side by side in one run. Regenerate this file with:", "",
             "```bash", 'pip install ".[bench]"', command, "```", "",
             f"## Machine", "", f"Taken on {datetime.date.today().isoformat()}:", "", *machine(), ""]
    only = set(args.only.split(",")) if args.only else None
    for title, script, full, quick, what in BENCHMARKS:
        if only and script not in only:
            continue
        print(f"{title}: {script} ...", flush=True)
        output, seconds = run_script(script, quick if args.quick else full)
        lines += [f"## {title}", "", what, "",
                  f"`python bench/{script} {' '.join(quick if args.quick else full)}`".replace(" `", "`"),
                  f"({seconds:.0f} s)", "", "```", output, "```", ""]
    lines += ["## Figures", ""]
    for path, caption in FIGURES:
        if (ROOT / path).exists():
            lines += [f"![{caption}]({path})", ""]
    notes = read(HERE / "notes.md")
    if notes:
        lines += [notes, ""]
    pathlib.Path(args.output).write_text("\n".join(lines))
    print(f"wrote {args.output}")


if __name__ == "__main__":
    main()
