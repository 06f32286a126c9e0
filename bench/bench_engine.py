"""Times velmora3 against qulacs and qiskit-aer / qiskit on the same circuits, side by side.

    python bench/bench_engine.py            # everything (about 12 minutes on 8 cores)
    python bench/bench_engine.py --quick    # 16 qubits, the minimum of repetitions, a shorter tiny loop
    python bench/bench_engine.py --json out.json   # also write the figures as JSON

Needs velmora3 installed and the peers: pip install qulacs qiskit qiskit-aer.

What is timed (median of --repeats repetitions, wall clock; the libraries'
repetitions alternate, so a change of load hits them alike):

* Four circuits at 16, 20 and 24 qubits, once on one thread and once on all cores:
    qft      the quantum Fourier transform (H, controlled phases, final swaps);
    brick    10 layers of a random RX/RY/RZ on every qubit, then CNOT/CZ on
             neighbouring pairs (a brick wall: no two one-qubit gates in a row);
    1q-runs  one-qubit gates only: on each qubit a run of 10 random H, X, Y, Z,
             S, T, RX, RY, RZ, U3 (what gate fusion merges into one matrix);
    mixed    10 n gates of every kind (the one-qubit kinds, CNOT, CZ, CP, SWAP,
             Toffoli) on random qubits.
  Every library does the same work: start from |0...0>, apply the circuit, keep the state.
    - velmora3: StateVector(n).evolve(circuit) (the copy of |0..0> is the initial state)
      and CPUQVM.run(QProg), which also computes all 2^n probabilities;
    - qulacs: state.set_zero_state(); circuit.update_quantum_state(state), on the
      circuit as built, after QuantumCircuitOptimizer().optimize_light(c) and after
      optimize(c, 2) (fusion into dense blocks of up to two qubits);
    - qiskit-aer: AerSimulator(method="statevector").run(circuit).result(), with a
      final save_amplitudes (without a save instruction Aer skips the simulation);
      every gate is a basis gate of Aer, so no transpilation; Aer's default gate
      fusion stays on.
  Each (library, threads) pair is one worker process with the thread settings in
  its environment (OMP_NUM_THREADS, QULACS_NUM_THREADS, Aer's max_parallel_threads).
* Tiny programs: 10,000 times build a 2-qubit circuit of 7 gates (angles changing
  with the iteration), simulate it and read the outcome probabilities as a dict.

Answers: the three libraries' final states are compared on 10 qubits before
timing, and after each timed configuration 16 amplitudes spread over the state
(and, for CPUQVM, the probabilities of qubits 0-3) are compared with velmora3's.
Ratios are peer time / velmora3 time: above 1 means velmora3 is faster.
"""

import argparse
import json
import math
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import circuits  # noqa: E402
from timing import MIN_REPEATS, fmt_time  # noqa: E402
from workers import Worker, thread_env  # noqa: E402

LIBRARIES = ("velmora3", "velmora3_qvm", "qulacs", "qulacs_light", "qulacs_opt2", "aer")
QULACS_VARIANTS = ("qulacs", "qulacs_light", "qulacs_opt2")
TINY_LIBRARIES = ("velmora3", "qulacs", "qulacs_reuse", "qiskit")
FINGERPRINT = 16    # amplitudes compared across libraries at every timed size
MARGINAL_QUBITS = 4
TOLERANCE = 1e-8


def fingerprint_indices(n):
    """FINGERPRINT basis states spread over the whole state (not only its start,
    where a product state's amplitudes say nothing about the high qubits)."""
    size = 2**n
    return sorted({(k * 0x9E3779B97F4A7C15 + k) % size for k in range(FINGERPRINT)})


def marginal(probabilities, n):
    """Probabilities of the outcomes of qubits 0..MARGINAL_QUBITS-1."""
    return probabilities.reshape(2 ** (n - MARGINAL_QUBITS), 2**MARGINAL_QUBITS).sum(axis=0)


# ---- the worker's side: one library, one thread setting per process ------------------

_prepared = {}


def worker_prepare(library, case, n, threads):
    """Builds the circuit `case` on n qubits for `library`; the next worker_run times it."""
    _prepared.clear()
    gates = circuits.CIRCUITS[case](n)
    indices = fingerprint_indices(n)
    if library == "velmora3":
        from velmora3.quantum_info import StateVector

        circuit, initial = circuits.to_velmora(gates), StateVector(n)

        def run():
            _prepared["final"] = initial.evolve(circuit)

        def answer():
            state = _prepared["final"].ndarray()
            return {"amplitudes": _pairs(state[indices]), "marginal": marginal(np.abs(state) ** 2, n).tolist()}
    elif library == "velmora3_qvm":
        from velmora3.core import CPUQVM, QProg

        program, qvm = QProg(n) << circuits.to_velmora(gates), CPUQVM()

        def run():
            qvm.run(program, 1)

        def answer():
            return {"marginal": qvm.result().get_prob_list(list(range(MARGINAL_QUBITS)))}
    elif library in QULACS_VARIANTS:
        import qulacs
        from qulacs.circuit import QuantumCircuitOptimizer

        circuit = circuits.to_qulacs(gates, n)
        if library == "qulacs_light":
            QuantumCircuitOptimizer().optimize_light(circuit)
        elif library == "qulacs_opt2":
            QuantumCircuitOptimizer().optimize(circuit, 2)
        state = qulacs.QuantumState(n)

        def run():
            state.set_zero_state()
            circuit.update_quantum_state(state)

        def answer():
            return {"amplitudes": _pairs(state.get_vector()[indices]), "gates": circuit.get_gate_count()}
    elif library == "aer":
        from qiskit_aer import AerSimulator

        circuit = circuits.to_qiskit(gates, n)
        circuit.save_amplitudes(indices)
        simulator = AerSimulator(method="statevector", max_parallel_threads=0 if threads == "all" else 1)

        def run():
            _prepared["result"] = simulator.run(circuit).result()

        def answer():
            return {"amplitudes": _pairs(np.asarray(_prepared["result"].data(0)["amplitudes"]))}
    else:
        raise ValueError(library)
    _prepared.update(run=run, answer=answer)
    return len(gates)


def _pairs(amplitudes):
    return [[float(a.real), float(a.imag)] for a in amplitudes]


# A run shorter than this is timed again straight after the first: the workers
# alternate, and a short run that starts while the previous worker's OpenMP
# threads still spin at their barrier (libgomp spins for milliseconds by
# default), or while this worker's own threads sleep, measures that hand-over
# rather than the library. Back to back is how a caller's loop runs it.
RETIME_BELOW_SECONDS = 0.5


def worker_run():
    import time

    start = time.perf_counter()
    _prepared["run"]()
    seconds = time.perf_counter() - start
    if seconds >= RETIME_BELOW_SECONDS:
        return seconds
    start = time.perf_counter()
    _prepared["run"]()
    return time.perf_counter() - start


def worker_answer():
    return _prepared["answer"]()


def worker_drop():
    _prepared.clear()


def _tiny_velmora(loops):
    from velmora3.core import CNOT, CPUQVM, CZ, RX, RY, RZ, H, QCircuit, QProg

    qvm = CPUQVM()
    qubits = [0, 1]

    def loop():
        for i in range(loops):
            t = 0.001 * i
            prog = QProg(2) << (QCircuit() << H(0) << CNOT(0, 1) << RX(0, t) << RY(1, 2 * t) << RZ(0, 3 * t)
                                << CZ(0, 1) << H(1))
            qvm.run(prog, 1)
            probs = qvm.result().get_prob_dict(qubits)
        return probs

    return loop


def _tiny_qulacs(loops, reuse_state):
    from qulacs import QuantumCircuit, QuantumState

    keys = ["00", "01", "10", "11"]
    kept = QuantumState(2)

    def loop():
        for i in range(loops):
            t = 0.001 * i
            if reuse_state:
                state = kept
                state.set_zero_state()
            else:
                state = QuantumState(2)
            circuit = QuantumCircuit(2)
            circuit.add_H_gate(0)
            circuit.add_CNOT_gate(0, 1)
            circuit.add_RotX_gate(0, t)
            circuit.add_RotY_gate(1, 2 * t)
            circuit.add_RotZ_gate(0, 3 * t)
            circuit.add_CZ_gate(0, 1)
            circuit.add_H_gate(1)
            circuit.update_quantum_state(state)
            v = state.get_vector()
            probs = dict(zip(keys, (v.real * v.real + v.imag * v.imag).tolist()))
        return probs

    return loop


def _tiny_qiskit(loops):
    from qiskit import QuantumCircuit
    from qiskit.quantum_info import Statevector

    def loop():
        for i in range(loops):
            t = 0.001 * i
            qc = QuantumCircuit(2)
            qc.h(0)
            qc.cx(0, 1)
            qc.rx(t, 0)
            qc.ry(2 * t, 1)
            qc.rz(3 * t, 0)
            qc.cz(0, 1)
            qc.h(1)
            probs = Statevector(qc).probabilities_dict()
        return probs

    return loop


def worker_tiny_prepare(library, loops):
    loop = {"velmora3": lambda: _tiny_velmora(loops), "qulacs": lambda: _tiny_qulacs(loops, False),
            "qulacs_reuse": lambda: _tiny_qulacs(loops, True), "qiskit": lambda: _tiny_qiskit(loops)}[library]()
    loop()   # warm-up: imports, caches
    _prepared.clear()
    _prepared["run"] = lambda: _prepared.update(probs=loop())
    _prepared["answer"] = lambda: {k: round(v, 12) for k, v in _prepared["probs"].items()}


# ---- the driver ----------------------------------------------------------------------

def interleaved_times(workers, repeats):
    """Median seconds per worker, their repetitions alternating, the order
    reversed on every other repetition."""
    names = list(workers)
    times = {name: [] for name in names}
    for r in range(max(repeats, MIN_REPEATS)):
        for name in (names if r % 2 == 0 else names[::-1]):
            times[name].append(workers[name].call("run"))
    return {name: float(np.median(t)) for name, t in times.items()}


def compare_answers(answers, label):
    """Every library's amplitudes (and CPUQVM's marginal) against velmora3's."""
    ours = answers["velmora3"]
    worst = 0.0
    for library, answer in answers.items():
        if "amplitudes" in answer:
            worst = max(worst, float(np.abs(np.array(answer["amplitudes"]) - np.array(ours["amplitudes"])).max()))
        if library == "velmora3_qvm":
            worst = max(worst, float(np.abs(np.array(answer["marginal"]) - np.array(ours["marginal"])).max()))
    if worst > TOLERANCE:
        raise SystemExit(f"{label}: the libraries disagree (largest difference {worst:g})")
    return worst


def cross_check(n=10):
    """The final states of velmora3, qulacs and qiskit agree on every circuit."""
    import qulacs
    from qiskit.quantum_info import Statevector
    from velmora3.quantum_info import StateVector

    worst = 0.0
    for make in circuits.CIRCUITS.values():
        gates = make(n)
        ours = StateVector(n).evolve(circuits.to_velmora(gates)).ndarray()
        state = qulacs.QuantumState(n)
        circuits.to_qulacs(gates, n).update_quantum_state(state)
        theirs = Statevector(circuits.to_qiskit(gates, n)).data
        worst = max(worst, float(np.abs(ours - state.get_vector()).max()), float(np.abs(ours - theirs).max()))
    if worst > TOLERANCE:
        raise SystemExit(f"the libraries disagree on the benchmark circuits (max difference {worst:g})")
    return worst


def time_large(threads, sizes, repeats, libraries, progress):
    results, worst = [], 0.0
    workers = {lib: Worker("bench_engine", thread_env(threads)) for lib in libraries}
    try:
        for case in circuits.CIRCUITS:
            for n in sizes:
                progress(f"  {case}, {n} qubits, {threads} thread(s) ...")
                gate_counts = {lib: w.call("prepare", lib, case, n, threads) for lib, w in workers.items()}
                medians = interleaved_times(workers, repeats)
                answers = {lib: w.call("answer") for lib, w in workers.items()}
                for w in workers.values():
                    w.call("drop")
                worst = max(worst, compare_answers(answers, f"{case} on {n} qubits"))
                fused = {lib: answers[lib].get("gates") for lib in QULACS_VARIANTS if lib in answers}
                results.append({"case": case, "n": n, "threads": threads, "gates": gate_counts["velmora3"],
                                "fused_gates": fused, "seconds": medians})
    finally:
        for w in workers.values():
            w.close()
    return results, worst


def time_tiny(loops, repeats):
    workers = {lib: Worker("bench_engine") for lib in TINY_LIBRARIES}
    try:
        for lib, w in workers.items():
            w.call("tiny_prepare", lib, loops)
        medians = interleaved_times(workers, repeats)
        answers = {lib: w.call("answer") for lib, w in workers.items()}
    finally:
        for w in workers.values():
            w.close()
    first = answers["velmora3"]
    for lib, probs in answers.items():
        if set(probs) != set(first) or any(not math.isclose(probs[k], first[k], abs_tol=1e-9) for k in probs):
            raise SystemExit(f"the tiny loops disagree: {answers}")
    return medians


def print_large(results):
    head = (f"{'case':<9}{'qubits':>6}{'gates':>7}{'threads':>8}{'velmora3':>11}{'(CPUQVM)':>11}{'qulacs':>11}"
            f"{'q.light':>11}{'q.opt2':>11}{'aer':>11}{'qulacs/v3':>11}{'aer/v3':>8}")
    print(head)
    print("-" * len(head))
    peer_wins = []
    for r in sorted(results, key=lambda r: (r["threads"] != "1", list(circuits.CIRCUITS).index(r["case"]), r["n"])):
        t = r["seconds"]
        ours = t["velmora3"]
        best_qulacs = min((t[lib] for lib in QULACS_VARIANTS if lib in t), default=None)
        ratios = [peer / ours if peer else None for peer in (best_qulacs, t.get("aer"))]
        cells = "".join(f"{fmt_time(t.get(lib)):>11}" for lib in LIBRARIES)
        print(f"{r['case']:<9}{r['n']:>6}{r['gates']:>7}{r['threads']:>8}{cells}"
              + "".join(f"{'-' if x is None else f'{x:.2f}':>{w}}" for x, w in zip(ratios, (11, 8))))
        for name, ratio in zip(("qulacs", "aer"), ratios):
            if ratio is not None and ratio < 1:
                fastest = name if name == "aer" else min(QULACS_VARIANTS, key=lambda lib: t.get(lib, math.inf))
                peer_wins.append(f"{r['case']} {r['n']} qubits {r['threads']} thread(s): {fastest} "
                                 f"{1 / ratio:.2f}x faster than velmora3")
    fused = {(r["case"], r["n"]): r["fused_gates"] for r in results if r["threads"] == "1"}
    print("\ngates after qulacs's fusion (as built / optimize_light / optimize(c, 2)):")
    for (case, n), counts in fused.items():
        print(f"  {case} {n}: " + " / ".join(str(counts.get(lib, "-")) for lib in QULACS_VARIANTS))
    print("\nwhere a peer is faster:" + ("" if peer_wins else " nowhere"))
    for line in peer_wins:
        print(f"  {line}")


def print_tiny(tiny, loops):
    print(f"\ntiny programs, {loops} x (build 7-gate 2-qubit circuit, run, probability dict):")
    ours = tiny["velmora3"]
    for lib in TINY_LIBRARIES:
        ratio = f"  ratio {tiny[lib] / ours:.2f}" if lib != "velmora3" else ""
        print(f"  {lib:<13}{fmt_time(tiny[lib]):>10}  ({tiny[lib] / loops * 1e6:.1f} us per program){ratio}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--quick", action="store_true", help="16 qubits, 3 repetitions, 1000 tiny programs")
    parser.add_argument("--sizes", default=None, help="comma-separated qubit counts (default 16,20,24)")
    parser.add_argument("--threads", default="1,all", help="thread configurations: 1, all or both (default)")
    parser.add_argument("--libraries", default=",".join(LIBRARIES), help="libraries for the large circuits")
    parser.add_argument("--repeats", type=int, default=None, help="repetitions per figure (default 5, 3 at 24+ "
                        "qubits and with --quick)")
    parser.add_argument("--no-tiny", action="store_true", help="skip the tiny-program loop")
    parser.add_argument("--no-large", action="store_true", help="skip the large circuits")
    parser.add_argument("--json", help="also write the figures to this file")
    args = parser.parse_args()

    sizes = [int(s) for s in (args.sizes or ("16" if args.quick else "16,20,24")).split(",")]
    libraries = args.libraries.split(",")
    if "velmora3" not in libraries:
        libraries.insert(0, "velmora3")

    def progress(text):
        print(text, file=sys.stderr, flush=True)

    print(f"cross-check of final states on 10 qubits, every circuit: max difference {cross_check():.1e}")
    results, worst = [], 0.0
    if not args.no_large:
        for threads in args.threads.split(","):
            for n in sizes:
                repeats = args.repeats or (MIN_REPEATS if args.quick or n >= 24 else 5)
                part, w = time_large(threads, [n], repeats, libraries, progress)
                results += part
                worst = max(worst, w)
        print(f"timed final states agree with velmora3's: largest difference {worst:.1e}")
        print(f"medians of {args.repeats or ('3' if args.quick else '5 (3 at 24 qubits)')} repetitions, "
              f"the libraries alternating")
        print()
        print_large(results)
    tiny, loops = None, 1000 if args.quick else 10_000
    if not args.no_tiny:
        progress("  tiny programs ...")
        tiny = time_tiny(loops, args.repeats or (MIN_REPEATS if args.quick else 5))
        print_tiny(tiny, loops)
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"large": results, "tiny": tiny}, f, indent=1)


if __name__ == "__main__":
    main()
