"""Runs the benchmarks against the peer libraries and regenerates BENCHMARKS.md.

    .venv/bin/pip install --no-build-isolation -e ".[bench]" -Cbuild-dir=build/dev   # the peers, in the README's venv
    python bench/run_all.py                 # every section, about 40 minutes on 8 cores
    python bench/run_all.py --only engine   # one section (or several: --only kernel,qsvr)
    python bench/run_all.py --quick         # a smoke run of every script, into a temporary file
    python bench/run_all.py --list          # the sections' names

Each benchmark script runs in its own process and prints its own comparison (our
time and the peer's, medians of at least three repetitions that alternate between
the libraries, their ratio and a check that both computed the same answer).

Conditions. Before each section the script waits until other processes keep
fewer than --quiet-cores cores busy (measured over ten seconds from /proc, the
benchmark's own processes excluded), for at most --max-wait seconds over the
whole run; after that it runs at once. While a section runs, a monitor records
the cores that other processes keep busy; a section whose start was not quiet,
or during which others used more than --quiet-cores cores on average (or more
than a quarter of the machine over any ten seconds), is marked as taken under
load, in its own text and in the table of conditions. The load average at the
start and end of each section is recorded too.

BENCHMARKS.md is the only store: each section sits between markers that hold its
conditions, so a run with --only replaces those sections and keeps the others
as they were. The machine, the conditions table, the figures and the notes of
bench/notes.md are rewritten on every run. The file is never edited by hand.
"""
import argparse
import datetime
import importlib.metadata
import json
import os
import pathlib
import platform
import re
import subprocess
import sys
import tempfile
import threading
import time
from dataclasses import dataclass

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent
sys.path.insert(0, str(HERE))

import conditions  # noqa: E402


@dataclass(frozen=True)
class Section:
    key: str
    title: str
    script: str
    full: tuple
    quick: tuple
    what: str


SECTIONS = [
    Section("engine", "Engine: large circuits and tiny programs", "bench_engine.py", (), ("--quick",),
            "The same circuits (Fourier transform; brick wall of rotations and CNOT/CZ; runs of one-qubit gates "
            "only; a random mix of every gate kind, Toffoli included) simulated from |0...0> by velmora3, by "
            "qulacs as built and after its gate fusion (optimize_light, optimize(c, 2)), and by qiskit-aer with "
            "its default fusion, at 16, 20 and 24 qubits on one thread and on all cores; and 10,000 tiny "
            "programs against qulacs and qiskit. A peer wins where gate fusion pays: on runs of one-qubit "
            "gates, qulacs's fusion merges each qubit's run into one 2x2 matrix (and Aer's fusion does the "
            "like), while our engine applies every gate as it comes, in cache-sized blocks; the lines after "
            "the table list every configuration where a peer was faster in this run."),
    Section("kernel", "Quantum kernel", "bench_qsvm.py", (), ("--samples", "20", "--repeats", "3"),
            "QuantumKernel_tessik.evaluate against qiskit-machine-learning's FidelityStatevectorKernel with "
            "shots=1024, the same method (one simulated state per sample, the squared overlap of each pair, a "
            "binomial draw of 1024 shots per entry, negative eigenvalues clipped in the symmetric case); the "
            "second rows time one sampled circuit per entry on both sides (our per-entry circuits against "
            "FidelityQuantumKernel on StatevectorSampler). No peer wins here. Differences of method: an entry "
            "whose 1024 shots never give the all-zero outcome is stored as 1e-4 by our kernel (its documented "
            "behaviour: the all-zero count is read from a counts dictionary that lists only outcomes that "
            "occurred, and a missing key gives that floor) where the peer stores 0, a difference of at most "
            "1e-4 on entries whose exact value is below about 0.005 (the checks below count them); for a "
            "symmetric matrix the peer draws both (i, j) and (j, i), twice as many draws as ours (we draw the "
            "upper triangle and mirror it), and clips the eigenvalues of the resulting non-symmetric matrix "
            "with a general eigensolver, which is why its symmetric matrix lies farther from the exact kernel."),
    Section("qsvr", "Quantum support vector regression", "bench_qsvr.py", (),
            ("--samples", "20", "--repeats", "3", "--no-sampler"),
            "Quantum_SVR.get_res against qiskit-machine-learning's QSVR, both training scikit-learn's SVR on "
            "the exact fidelity kernel of the same two-qubit encoding (the headline); a second row times one "
            "circuit per kernel entry on both sides, which is not the same output (ours exact probabilities, "
            "qiskit's sampled with 1024 shots) and so carries no ratio. No peer wins here."),
    Section("quadratic", "Quadratic binary optimisation", "bench_quadratic.py", ("--peer-timeout", "180"),
            ("--n", "6", "--seeds", "5", "--patience", "3,5", "--layers", "1", "--peer-timeout", "120"),
            "Grover adaptive search at equal patience (both stop after the same number of rounds without "
            "improvement) over five seeds each, against qiskit-optimization's GroverOptimizer with Aer's "
            "sampler and a pass manager; QAOA with SLSQP from one common starting point, against qiskit's "
            "same method (VQE on the QAOA ansatz with the exact estimator) and against qiskit's QAOA with "
            "MinimumEigenOptimizer (1024 shots, the ansatz transpiled once), quality read from the exact final "
            "state of each. The adaptive searches differ by design, which explains the gap in quality: ours "
            "takes 64 shots a round and evaluates every distinct outcome classically, keeping the best, where "
            "the peer takes one outcome a round; ours turns each threshold's oracle into an exact phase on "
            "the 12 variable qubits (one 20-qubit simulation per threshold) where the peer simulates all 20 "
            "qubits (variables and value register) every round; and the peer also stops after 79 rotations "
            "in all. qiskit's sampled QAOA returns the best of its final state's 1024 shots, so its returned "
            "value can beat its state; SLSQP's finite differences of a 1024-shot estimate are noise, so it "
            "barely leaves the start or jumps far away. No peer is faster here."),
    Section("kettrin", "Perturbation minimiser", "bench_kettrin.py", (), ("--quick",),
            "kettrin_minimize against qiskit-algorithms' SPSA with the same gains, on the same functions, for "
            "the same number of iterations. No peer wins here."),
    Section("plugin", "Circuit toolkit", "bench_plugin.py", (), (),
            "The toolkit's validators and Fourier circuits (ours only: no peer has these calls)."),
    Section("pimbrel", "Sparse state encoding", "bench_pimbrel.py", (), (),
            "QSpare_Code.Quantum_Res on a 2^16-point distribution and its parts (ours only)."),
    Section("tarnel", "Quantum principal component analysis", "bench_tarnel.py", (), (),
            "tarnel, and its program assembled from framework objects against qiskit-aer sampling the same "
            "circuit with 8192 shots. No peer wins here."),
    Section("selvaro", "Quantum k-means", "bench_selvaro.py", (), (),
            "Selvaro's swap test against the same test on qiskit-aer (1024 shots), and whole fits (ours "
            "only). No peer wins here."),
    Section("ostrel", "Singular value decomposition", "bench_ostrel.py", (), (),
            "SVD.Ostrel_min on 8 x 8 and 16 x 16 matrices (ours only)."),
    Section("scaling", "How the cost grows", "bench_scaling.py", ("--out", "bench/figures"),
            ("--out", "{tmp}/figures", "--max-qubits", "16", "--max-samples", "50"),
            "Engine time per gate against qubit count, the brick wall of 10 layers at every size, velmora3 "
            "against qulacs as built; the quantum kernel's time against the number of samples, ours against "
            "qiskit-machine-learning's FidelityStatevectorKernel with shots. No peer wins here; qulacs's "
            "fused variants are in the engine section."),
]

FIGURES = [("bench/figures/engine_time_per_gate.png", "Engine time per gate against qubit count"),
           ("bench/figures/kernel_time_per_samples.png", "Quantum kernel time against sample count")]

PACKAGES = ["numpy", "scipy", "scikit-learn", "qulacs", "qiskit", "qiskit-aer", "qiskit-machine-learning",
            "qiskit-optimization", "qiskit-algorithms"]

MARK = re.compile(r"<!-- section: (\S+) (\{.*?\}) -->\n(.*?)\n<!-- end of section: \1 -->", re.S)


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
        f"- Memory: {mem_kib / 2**20:.0f} GiB",
        f"- Python {platform.python_version()}; {', '.join(versions)}",
    ]


def run_script(script, arguments):
    """(stdout, seconds, failed): the script's report; its progress lines (stderr)
    are echoed as they come, and the last of them join the report if it fails."""
    path = HERE / script
    if not path.exists():
        return f"({script} is not in this tree)", 0.0, True
    start = time.perf_counter()
    process = subprocess.Popen([sys.executable, str(path), *arguments], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True, cwd=ROOT)
    tail = []

    def echo():
        for line in process.stderr:
            sys.stderr.write(line)
            tail.append(line.rstrip())
            del tail[:-15]

    thread = threading.Thread(target=echo, daemon=True)
    thread.start()
    output = process.stdout.read().strip()
    process.wait()
    thread.join()
    seconds = time.perf_counter() - start
    if process.returncode != 0:
        output += f"\n\n(exit status {process.returncode})\n" + "\n".join(tail)
    return output, seconds, process.returncode != 0


def existing_sections(path):
    """key -> (conditions, text) of the sections already in the file."""
    text = read(path) or ""
    return {m.group(1): (json.loads(m.group(2)), m.group(3)) for m in MARK.finditer(text)}


def measure_section(section, args, budget):
    """Runs one section under the watch of the monitor; returns (conditions, text)
    and the seconds spent waiting for a quiet machine."""
    if budget > 0:
        quiet, waited, cores = conditions.wait_for_quiet(args.quiet_cores, budget, report=lambda s: print(
            s, file=sys.stderr, flush=True))
    else:   # no time left to wait: look at the machine once, briefly
        waited, cores = 0.0, conditions.other_cores(2.0)
        quiet = cores < args.quiet_cores
    arguments = [a.replace("{tmp}", args.tmp) for a in (section.quick if args.quick else section.full)]
    print(f"{section.title}: python bench/{section.script} {' '.join(arguments)} ...", file=sys.stderr, flush=True)
    load_start = conditions.load_average()
    taken = datetime.datetime.now().strftime("%Y-%m-%d %H:%M")
    with conditions.OtherWorkMonitor() as monitor:
        output, seconds, failed = run_script(section.script, arguments)
    quarter = max(2.0, os.cpu_count() / 4)
    under_load = (not quiet) or monitor.mean() > args.quiet_cores or monitor.peak() > quarter
    state = {"taken": taken, "seconds": round(seconds), "load_start": load_start,
             "load_end": conditions.load_average(), "others_mean": round(monitor.mean(), 2),
             "others_peak": round(monitor.peak(), 2), "quiet_at_start": quiet, "waited": round(waited),
             "under_load": under_load, "failed": failed, "quick": args.quick}
    command = f"python bench/{section.script} {' '.join(arguments)}".strip()
    lines = [f"## {section.title}", "", section.what, "", f"`{command}`", "",
             conditions_sentence(state, args.quiet_cores)]
    if under_load:
        lines += ["", f"**Taken under load: every figure of this section.** {load_note(state, args.quiet_cores)}"]
    lines += ["", "```", output, "```"]
    return state, "\n".join(lines), waited


def conditions_sentence(state, threshold):
    start = ("quiet at the start" if state["quiet_at_start"] else "not quiet at the start"
             + (f", after waiting {state['waited']} s" if state["waited"] else ""))
    return (f"Taken {state['taken']} in {state['seconds']} s ({start}); load average {state['load_start']} at "
            f"the start and {state['load_end']} at the end; other processes kept {state['others_mean']:.2f} "
            f"cores busy on average, at most {state['others_peak']:.2f} over ten seconds (quiet: below "
            f"{threshold:g}).")


def load_note(state, threshold):
    return (f"Other processes used {state['others_mean']:.1f} cores on average (threshold {threshold:g}). Each "
            "library's repetitions alternate, so the load slows ours and the peers' alike in expectation, but "
            "multi-threaded figures suffer most (OpenMP teams wait for descheduled threads), and ratios "
            "between libraries with different threading can shift either way; regenerate on a quiet machine.")


def conditions_table(states):
    lines = ["| section | taken | seconds | load average start / end | other processes' cores, mean / peak "
             "| conditions |", "|---|---|---:|---|---:|---|"]
    for section in SECTIONS:
        if section.key not in states:
            continue
        s = states[section.key]
        status = "quick run" if s.get("quick") else ("**under load**" if s["under_load"] else "quiet")
        if s.get("failed"):
            status += ", **failed**"
        lines.append(f"| [{section.key}](#{anchor(section.title)}) | {s['taken']} | {s['seconds']} | "
                     f"{s['load_start']} / {s['load_end']} | {s['others_mean']:.2f} / {s['others_peak']:.2f} "
                     f"| {status} |")
    return lines


def anchor(title):
    return re.sub(r"[^a-z0-9 -]", "", title.lower()).replace(" ", "-")


def document(sections, args):
    states = {key: state for key, (state, _) in sections.items()}
    lines = ["# Benchmarks", "",
             "velmora_alg and its engine velmora3 against the peer libraries (qulacs, qiskit, qiskit-aer, "
             "qiskit-machine-learning, qiskit-optimization, qiskit-algorithms). Every comparison runs the same "
             "method at the same settings on both sides, checks that both computed the same answer, and gives "
             "medians of at least three repetitions that alternate between the libraries. Ratios are the "
             "peer's time over ours: above 1, ours is faster. This file is written by bench/run_all.py only:",
             "", "```bash", '.venv/bin/pip install --no-build-isolation -e ".[bench]" -Cbuild-dir=build/dev',
             ".venv/bin/python bench/run_all.py                 # every section",
             ".venv/bin/python bench/run_all.py --only engine   # one section, the others kept", "```", "",
             "## Machine", "", *machine(), "",
             "## Conditions", "",
             f"A section is quiet when other processes kept fewer than {args.quiet_cores:g} cores busy on "
             "average while it ran (and fewer than a quarter of the machine over any ten seconds), measured "
             "from /proc with the benchmark's own processes left out; otherwise every figure in it is marked "
             "as taken under load.", "", *conditions_table(states), ""]
    for section in SECTIONS:
        if section.key in sections:
            state, text = sections[section.key]
            lines += [f"<!-- section: {section.key} {json.dumps(state, sort_keys=True)} -->", text,
                      f"<!-- end of section: {section.key} -->", ""]
    lines += ["## Figures", ""]
    for path, caption in FIGURES:
        if (ROOT / path).exists():
            lines += [f"![{caption}]({path})", ""]
    notes = read(HERE / "notes.md")
    if notes:
        lines += [notes, ""]
    return "\n".join(lines)


def selected(only):
    if not only:
        return SECTIONS
    wanted = {name.strip().removesuffix(".py") for name in only.split(",")}
    chosen = [s for s in SECTIONS if s.key in wanted or s.script.removesuffix(".py") in wanted]
    unknown = wanted - {s.key for s in chosen} - {s.script.removesuffix(".py") for s in chosen}
    if unknown:
        raise SystemExit(f"unknown sections: {', '.join(sorted(unknown))}; --list shows them")
    return chosen


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--quick", action="store_true", help="short runs of every script (a smoke test), "
                        "written to a temporary file unless --output is given; no waiting")
    parser.add_argument("--only", help="comma-separated sections to run (--list shows them); the others are kept")
    parser.add_argument("--list", action="store_true", help="list the sections and exit")
    parser.add_argument("--output", default=None, help="the file to write (default BENCHMARKS.md)")
    parser.add_argument("--quiet-cores", type=float, default=max(0.5, os.cpu_count() / 10),
                        help="other processes may keep at most this many cores busy (default a tenth of them)")
    parser.add_argument("--max-wait", type=float, default=None,
                        help="seconds the whole run may wait for a quiet machine (default 1200, 0 with --quick)")
    args = parser.parse_args()
    if args.list:
        for s in SECTIONS:
            print(f"{s.key:<10} {s.script:<20} {s.title}")
        return
    args.tmp = tempfile.mkdtemp(prefix="velmora_bench_")
    output = pathlib.Path(args.output or (pathlib.Path(args.tmp) / "BENCHMARKS.quick.md" if args.quick
                                          else ROOT / "BENCHMARKS.md"))
    budget = args.max_wait if args.max_wait is not None else (0 if args.quick else 1200)
    sections = existing_sections(output)
    started = time.perf_counter()
    for section in selected(args.only):
        state, text, waited = measure_section(section, args, budget)
        budget = max(0.0, budget - waited)
        sections[section.key] = (state, text)
        output.write_text(document(sections, args))   # after each section: an interrupted run keeps its work
        print(f"  {section.key}: {state['seconds']} s, "
              f"{'under load' if state['under_load'] else 'quiet'}{', FAILED' if state['failed'] else ''}",
              file=sys.stderr, flush=True)
    print(f"wrote {output} in {time.perf_counter() - started:.0f} s", file=sys.stderr)


if __name__ == "__main__":
    main()
