"""Times velmora3 against qulacs and qiskit-aer / qiskit, side by side, in one run.

    python bench/bench_engine.py            # everything (about 10 minutes on 8 cores)
    python bench/bench_engine.py --quick    # 16 and 20 qubits only, fewer repetitions
    python bench/bench_engine.py --json out.json   # also write the figures as JSON
    python bench/bench_engine.py --rounds 2        # twice, keeping the better median of each

On a machine shared with other work, multi-threaded figures of every library suffer
when other processes take cores (OpenMP teams then wait for descheduled threads);
--rounds 2 or more keeps each configuration's best round.

Needs velmora3 installed and the peers: pip install qulacs qiskit qiskit-aer.

What is timed (median of several repetitions, wall clock):

* Large circuits (QFT; 10 layers of random RX/RY/RZ on every qubit then CNOT/CZ on
  neighbouring pairs, fixed seed) at 16, 20 and 24 qubits, once single-threaded and once
  on all cores. Every library does the same work: start from |0...0>, apply the circuit,
  keep the state.
    - velmora3: StateVector(n).evolve(circuit)   (the copy of |0..0> is the initial state)
      and, for information, CPUQVM.run(QProg) which also computes all 2^n probabilities;
    - qulacs: state.set_zero_state(); circuit.update_quantum_state(state);
    - qiskit-aer: AerSimulator(method="statevector").run(circuit).result() with a
      save_amplitudes([0]) at the end (without a save instruction Aer skips the
      simulation altogether); transpilation is not needed (only basis gates are used)
      and circuit construction is outside the timing. Aer's default gate fusion stays on.
  Each (threads, library) configuration runs in its own subprocess with the thread
  settings in its environment (OMP_NUM_THREADS, QULACS_NUM_THREADS, and Aer's
  max_parallel_threads), so that OpenMP reads them at start-up.
* Tiny programs: 10,000 times build a 2-qubit circuit of 7 gates (angles changing with the
  iteration), simulate it and read the outcome probabilities as a dict:
    - velmora3: QProg(2) << (QCircuit() << ...); CPUQVM.run; result().get_prob_dict([0, 1]);
    - qulacs: QuantumState(2), QuantumCircuit(2) with the gates, update_quantum_state,
      get_vector() squared into a dict keyed like the others; a new QuantumState costs
      qulacs about 30 us (it seeds a generator), so the table also shows the loop with
      one state reset by set_zero_state() each time ("qulacs_reuse"), the faster way
      to write it;
    - qiskit: QuantumCircuit(2) with the gates, Statevector(qc).probabilities_dict().

Before timing, the final states of the three libraries are compared on 10 qubits.
Ratios in the table are peer time / velmora3 time: above 1 means velmora3 is faster.
"""

import argparse
import json
import math
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import circuits  # noqa: E402

LIBRARIES = ("velmora3", "velmora3_qvm", "qulacs", "qulacs_light", "qulacs_opt2", "aer")
QULACS_VARIANTS = ("qulacs", "qulacs_light", "qulacs_opt2")
FINGERPRINT = 16   # amplitudes compared across libraries at every timed size
TINY_LIBRARIES = ("velmora3", "qulacs", "qulacs_reuse", "qiskit")
TINY_LOOPS = 10_000


# ---- workers: run inside a subprocess with the thread settings in place ---------------

def _median_time(fn, reps, setup=None):
    times = []
    for _ in range(reps):
        if setup is not None:
            setup()
        start = time.perf_counter()
        fn()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def _large_runner(library, gates, n, threads):
    """(run, first): run() simulates `gates` from |0...0> on `library`; first() then
    gives the first FINGERPRINT amplitudes of the final state (None where the
    library keeps only probabilities)."""
    if library == "velmora3":
        from velmora3.quantum_info import StateVector

        circuit = circuits.to_velmora(gates)
        initial = StateVector(n)
        final = {}

        def run():
            final["state"] = initial.evolve(circuit)

        return run, lambda: final["state"].ndarray()[:FINGERPRINT]
    if library == "velmora3_qvm":
        from velmora3.core import CPUQVM, QProg

        program = QProg(n) << circuits.to_velmora(gates)
        qvm = CPUQVM()
        return (lambda: qvm.run(program, 1)), (lambda: None)
    if library in QULACS_VARIANTS:
        import qulacs
        from qulacs.circuit import QuantumCircuitOptimizer

        circuit = circuits.to_qulacs(gates, n)
        # Gate fusion as a qulacs user would switch it on: light fusion, or
        # blocks of up to two qubits merged into dense gates.
        if library == "qulacs_light":
            QuantumCircuitOptimizer().optimize_light(circuit)
        elif library == "qulacs_opt2":
            QuantumCircuitOptimizer().optimize(circuit, 2)
        state = qulacs.QuantumState(n)

        def run():
            state.set_zero_state()
            circuit.update_quantum_state(state)

        return run, lambda: state.get_vector()[:FINGERPRINT]
    if library == "aer":
        from qiskit_aer import AerSimulator

        circuit = circuits.to_qiskit(gates, n)
        circuit.save_amplitudes(list(range(min(FINGERPRINT, 2**n))))
        simulator = AerSimulator(method="statevector", max_parallel_threads=0 if threads == "all" else 1)
        final = {}

        def run():
            final["result"] = simulator.run(circuit).result()

        return run, lambda: final["result"].data(0)["amplitudes"]
    raise ValueError(library)


def worker_large(library, threads, sizes, reps):
    results = []
    for n in sizes:
        for name, make in circuits.CIRCUITS.items():
            run, first = _large_runner(library, make(n), n, threads)
            seconds = _median_time(run, reps[n])
            amplitudes = first()
            fingerprint = None if amplitudes is None else [[float(a.real), float(a.imag)] for a in amplitudes]
            results.append({"case": name, "n": n, "threads": threads, "library": library,
                            "seconds": seconds, "first_amplitudes": fingerprint})
            del run, first
    return results


def _tiny_velmora():
    from velmora3.core import CNOT, CPUQVM, CZ, RX, RY, RZ, H, QCircuit, QProg

    qvm = CPUQVM()
    qubits = [0, 1]

    def loop():
        for i in range(TINY_LOOPS):
            t = 0.001 * i
            prog = QProg(2) << (QCircuit() << H(0) << CNOT(0, 1) << RX(0, t) << RY(1, 2 * t) << RZ(0, 3 * t)
                                << CZ(0, 1) << H(1))
            qvm.run(prog, 1)
            probs = qvm.result().get_prob_dict(qubits)
        return probs

    return loop


def _tiny_qulacs(reuse_state=False):
    from qulacs import QuantumCircuit, QuantumState

    keys = ["00", "01", "10", "11"]
    kept = QuantumState(2)

    def loop():
        for i in range(TINY_LOOPS):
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


def _tiny_qiskit():
    from qiskit import QuantumCircuit
    from qiskit.quantum_info import Statevector

    def loop():
        for i in range(TINY_LOOPS):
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


def worker_tiny(library, reps):
    loop = {"velmora3": _tiny_velmora, "qulacs": _tiny_qulacs, "qulacs_reuse": lambda: _tiny_qulacs(True),
            "qiskit": _tiny_qiskit}[library]()
    loop()   # warm-up: imports, caches
    probs = loop()
    return [{"case": "tiny", "n": 2, "threads": "default", "library": library,
             "seconds": _median_time(loop, reps), "last": {k: round(v, 12) for k, v in probs.items()}}]


# ---- the driver ----------------------------------------------------------------------

def best_of_rounds(results):
    """Per configuration, the fastest of the rounds' medians: a round disturbed by
    other work on the machine is then outvoted by an undisturbed one."""
    best = {}
    for r in results:
        key = (r["case"], r["n"], r["threads"], r["library"])
        if key not in best or r["seconds"] < best[key]["seconds"]:
            best[key] = r
    return list(best.values())


def thread_env(threads):
    env = dict(os.environ)
    count = "1" if threads == "1" else str(os.cpu_count())
    for var in ("OMP_NUM_THREADS", "QULACS_NUM_THREADS", "OPENBLAS_NUM_THREADS", "MKL_NUM_THREADS"):
        env[var] = count
    return env


def run_worker(args, env):
    out = subprocess.run([sys.executable, os.path.abspath(__file__), "--worker", *args], env=env,
                         check=True, capture_output=True, text=True)
    return json.loads(out.stdout.strip().splitlines()[-1])


def cross_check(n=10):
    """The final states of the three libraries agree, so they do the same work."""
    import numpy as np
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
    if worst > 1e-10:
        raise SystemExit(f"the libraries disagree on the benchmark circuits (max difference {worst:g})")
    return worst


def check_timed_states(results):
    """The libraries' first amplitudes after each timed run, compared per circuit and size."""
    import numpy as np

    worst = 0.0
    by_case = {}
    for r in results:
        if r.get("first_amplitudes"):
            by_case.setdefault((r["case"], r["n"]), []).append(np.array(r["first_amplitudes"]))
    for (case, n), states in by_case.items():
        for other in states[1:]:
            worst = max(worst, float(np.abs(other - states[0]).max()))
    if worst > 1e-8:
        raise SystemExit(f"the libraries disagree at the timed sizes (max difference {worst:g})")
    return worst


def machine_summary():
    """CPU model, cores, memory and load, for the record."""
    model, memory = "unknown CPU", "unknown memory"
    try:
        with open("/proc/cpuinfo") as f:
            model = next(line.split(":", 1)[1].strip() for line in f if line.startswith("model name"))
        with open("/proc/meminfo") as f:
            kib = int(next(line.split()[1] for line in f if line.startswith("MemTotal")))
            memory = f"{kib / 2**20:.0f} GiB"
    except (OSError, StopIteration):
        pass
    load = " ".join(f"{x:.1f}" for x in os.getloadavg())
    return f"{model}, {os.cpu_count()} cores, {memory}, load average {load}"


def fmt_time(seconds):
    if seconds < 1e-3:
        return f"{seconds * 1e6:.0f} us"
    if seconds < 1:
        return f"{seconds * 1e3:.1f} ms"
    return f"{seconds:.2f} s"


def print_table(results):
    by_key = {(r["case"], r["n"], r["threads"], r["library"]): r for r in results}
    lines = []
    head = (f"{'case':<8}{'qubits':>7}{'threads':>9}{'velmora3':>12}{'(CPUQVM)':>12}{'qulacs':>12}"
            f"{'q.light':>12}{'q.opt2':>12}{'aer':>12}{'qulacs/v3':>11}{'aer/v3':>9}")
    lines += [head, "-" * len(head)]
    keys = sorted({(r["case"], r["n"], r["threads"]) for r in results if r["case"] != "tiny"},
                  key=lambda k: (k[2] != "1", k[0], k[1]))
    for case, n, threads in keys:
        t = {lib: by_key.get((case, n, threads, lib), {}).get("seconds") for lib in LIBRARIES}
        ours = t["velmora3"]
        cells = [fmt_time(t[lib]) if t[lib] else "-" for lib in LIBRARIES]
        best_qulacs = min((t[lib] for lib in QULACS_VARIANTS if t[lib]), default=None)
        ratios = [f"{peer / ours:.2f}" if peer and ours else "-" for peer in (best_qulacs, t["aer"])]
        lines.append(f"{case:<8}{n:>7}{threads:>9}" + "".join(f"{c:>12}" for c in cells) +
                     f"{ratios[0]:>11}{ratios[1]:>9}")
    tiny = {r["library"]: r["seconds"] for r in results if r["case"] == "tiny"}
    if tiny:
        lines += ["", f"tiny programs, {TINY_LOOPS} x (build 7-gate 2-qubit circuit, run, probability dict):"]
        ours = tiny.get("velmora3")
        for lib in TINY_LIBRARIES:
            if lib in tiny:
                ratio = f"  ratio {tiny[lib] / ours:.2f}" if ours and lib != "velmora3" else ""
                lines.append(f"  {lib:<13}{fmt_time(tiny[lib]):>10}  ({tiny[lib] / TINY_LOOPS * 1e6:.1f} us per program)"
                             f"{ratio}")
    print("\n".join(lines))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--quick", action="store_true", help="16 and 20 qubits only, fewer repetitions")
    parser.add_argument("--sizes", default=None, help="comma-separated qubit counts (default 16,20,24)")
    parser.add_argument("--threads", default="1,all", help="thread configurations: 1, all or both (default)")
    parser.add_argument("--libraries", default=",".join(LIBRARIES), help="libraries for the large circuits")
    parser.add_argument("--no-tiny", action="store_true", help="skip the tiny-program loop")
    parser.add_argument("--no-large", action="store_true", help="skip the large circuits")
    parser.add_argument("--rounds", type=int, default=1,
                        help="run everything this many times and keep each configuration's best median")
    parser.add_argument("--json", help="also write the figures to this file")
    parser.add_argument("--worker", nargs="+", help=argparse.SUPPRESS)
    args = parser.parse_args()

    if args.worker:
        kind, library, *rest = args.worker
        if kind == "large":
            threads, sizes, reps = rest
            sizes = [int(s) for s in sizes.split(",")]
            reps = dict(zip(sizes, (int(r) for r in reps.split(","))))
            print(json.dumps(worker_large(library, threads, sizes, reps)))
        else:
            print(json.dumps(worker_tiny(library, int(rest[0]))))
        return

    sizes = [int(s) for s in (args.sizes or ("16,20" if args.quick else "16,20,24")).split(",")]
    reps = ",".join(str(3 if args.quick or n >= 24 else 5) for n in sizes)
    print(f"cross-check of final states on 10 qubits: max difference {cross_check():.1e}")
    print(f"machine: {machine_summary()}; sizes {sizes}", flush=True)
    results = []
    for round_ in range(args.rounds):
        if not args.no_large:
            for threads in args.threads.split(","):
                for library in args.libraries.split(","):
                    print(f"  round {round_ + 1}: {library} with {threads} thread(s) ...", flush=True)
                    results += run_worker(["large", library, threads, ",".join(map(str, sizes)), reps],
                                          thread_env(threads))
        if not args.no_tiny:
            tiny_reps = "3" if args.quick else "5"
            for library in TINY_LIBRARIES:
                print(f"  round {round_ + 1}: the tiny loop on {library} ...", flush=True)
                results += run_worker(["tiny", library, tiny_reps], dict(os.environ))
    results = best_of_rounds(results)
    print(f"final states at the timed sizes agree: largest difference {check_timed_states(results):.1e}")
    probs = [r["last"] for r in results if r["case"] == "tiny"]
    if any(set(p) != set(probs[0]) or any(not math.isclose(p[k], probs[0][k], abs_tol=1e-9) for k in p)
           for p in probs):
        raise SystemExit(f"the tiny loops disagree: {probs}")
    print()
    print(f"load average at the end: {' '.join(f'{x:.1f}' for x in os.getloadavg())}")
    print_table(results)
    if args.json:
        with open(args.json, "w") as f:
            json.dump(results, f, indent=1)


if __name__ == "__main__":
    main()
