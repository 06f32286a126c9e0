"""Quadratic binary optimisation on a random 12-variable integer QUBO: Grover
adaptive search and QAOA of velmora_alg.Mivesk against qiskit-optimization's
GroverOptimizer and qiskit-algorithms' QAOA on the same problem in the same run.

Grover adaptive search, at equal patience: both stop after the same number of
rounds in a row without improvement (ours continue_times, the peer's
num_iterations), for each patience over the same seeds (numpy and velmora3's
generator for ours; qiskit-optimization's algorithm_globals and Aer's sampler
seed for the peer's), the two alternating seed by seed. Reported: median time,
the share of runs that reach the optimum, the median value found and the median
number of rounds.

QAOA, from the same starting point (our linear ramp, given to the peer as its
initial_point), SLSQP with its default settings on both sides, for each number of
layers:
  - ours: Mivesk_QAOA(problem).run(layer=p, optimizer="SLSQP"): the exact energy
    of the simulated state;
  - qiskit, the same method: VQE(StatevectorEstimator(), QAOAAnsatz(H, reps=p)
    transpiled once into H, RX, RZ, RZZ gates, SLSQP(), initial_point=...): the
    exact energy of the same circuit;
  - qiskit's QAOA: MinimumEigenOptimizer(QAOA(Aer SamplerV2(seed), SLSQP(),
    reps=p, initial_point=..., transpiler=a pass manager)): the energy estimated
    from 1024 shots, the ansatz transpiled once; its answer (fval) is the best of
    the shots of its final state.
For every solver the exact final state at its final parameters is computed and
gives <Q>, P(optimum) and the most probable value; "returned" is what the solver
hands back as its answer (ours: the value of the most probable outcome; the
optimizer: its fval; VQE: its energy, no assignment); "best of 1024" is the best
value among 1024 samples drawn from that exact state. One-time costs (importing
the modules in a fresh interpreter, the first call) are reported apart from the
runs, which are medians of --repeats, the solvers alternating.

Run: python bench/bench_quadratic.py [--n 12] [--seeds 5] [--patience 3,10] [--layers 1,3]
     [--repeats 3] [--peer-timeout 600] [--skip-peers]
"""
import argparse
import contextlib
import io
import json
import os
import resource
import signal
import statistics
import subprocess
import sys
import time

import numpy as np

import velmora3.core
from velmora_alg.Mivesk import Mivesk_GAS_dunvel, Mivesk_QAOA, QuadraticBinary

from timing import fmt_time, interleaved, seconds_of

SAMPLES = 1024


def random_qubo(n, seed):
    rng = np.random.default_rng(seed)
    A = np.triu(rng.integers(-3, 4, (n, n)), 1)
    b = rng.integers(-3, 4, n)
    return {"quadratic": A.tolist(), "linear": b.tolist(), "constant": 0}


def all_values(problem, n):
    """Q(x) for every assignment, indexed by the integer whose bit i is variable i."""
    x = (np.arange(2**n)[:, None] >> np.arange(n)) & 1
    A, b = np.array(problem["quadratic"]), np.array(problem["linear"])
    return np.einsum("ki,ij,kj->k", x, A, x) + x @ b + problem["constant"]


class Timeout(Exception):
    pass


def timed_out(error):
    """Whether `error` is the alarm of with_timeout, or an error raised while
    handling it (qiskit wraps a failed job's exception in its own)."""
    while error is not None:
        if isinstance(error, Timeout):
            return True
        error = error.__cause__ or error.__context__
    return False


def with_timeout(seconds, f):
    def expire(signum, frame):
        raise Timeout()
    previous = signal.signal(signal.SIGALRM, expire)
    signal.alarm(seconds)
    try:
        return f()
    finally:
        signal.alarm(0)
        signal.signal(signal.SIGALRM, previous)


IMPORTS = {"velmora": "import velmora_alg.Mivesk",
           "qiskit": "import qiskit.primitives, qiskit_aer.primitives, qiskit_algorithms, qiskit_optimization.algorithms"}


def fresh_costs(side, n, import_seconds):
    """In a fresh interpreter that has just imported one side's modules (in
    `import_seconds`): the seconds of its first 1-layer QAOA run and of a second one."""
    costs = {"import": import_seconds}
    problem = random_qubo(n, 5)
    if side == "velmora":
        runs = {"QAOA": lambda: Mivesk_QAOA(problem).run(layer=1, optimizer="SLSQP")}
    else:
        peer = PeerQaoa(quadratic_program(problem, n), seed=0)
        runs = {"VQE": lambda: peer.same_method(1), "QAOA": lambda: peer.sampler(1)}
    for label, run in runs.items():
        costs[f"first {label}"] = seconds_of(run)[0]
        costs[f"second {label}"] = seconds_of(run)[0]
    return costs


def one_time_costs(side, n, repeats=3):
    """fresh_costs of `side`, each in a new interpreter whose first act is the
    import; medians of `repeats`."""
    code = (f"import time; t = time.perf_counter(); {IMPORTS[side]}; t = time.perf_counter() - t; "
            f"import json, sys; sys.path.insert(0, {os.path.dirname(os.path.abspath(__file__))!r}); "
            f"import bench_quadratic as b; print(json.dumps(b.fresh_costs({side!r}, {n}, t)))")
    runs = [json.loads(subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                                      check=True).stdout.splitlines()[-1]) for _ in range(repeats)]
    return {key: statistics.median(r[key] for r in runs) for key in runs[0]}


def quadratic_program(problem, n):
    from qiskit_optimization import QuadraticProgram

    qp = QuadraticProgram()
    for i in range(n):
        qp.binary_var(f"x{i}")
    A = problem["quadratic"]
    qp.minimize(linear=problem["linear"],
                quadratic={(f"x{i}", f"x{j}"): A[i][j] for i in range(n) for j in range(n) if A[i][j]},
                constant=problem["constant"])
    return qp


def aer_pass_manager():
    from qiskit.transpiler import generate_preset_pass_manager
    from qiskit_aer import AerSimulator

    return generate_preset_pass_manager(optimization_level=0, backend=AerSimulator())


# ---- Grover adaptive search ------------------------------------------------------------

def ours_gas(problem, patience, seed):
    """(value, rounds): the timed run, then the same seeds again with the rounds
    printed, which must give the same answer."""
    np.random.seed(seed)
    velmora3.core.seed(seed)
    _, value = Mivesk_GAS_dunvel(problem).run(continue_times=patience)
    np.random.seed(seed)
    velmora3.core.seed(seed)
    shown = io.StringIO()
    with contextlib.redirect_stdout(shown):
        _, again = Mivesk_GAS_dunvel(problem).run(continue_times=patience, process_show=True)
    if again != value:
        raise SystemExit(f"GAS with seed {seed} is not reproducible: {value} then {again}")
    return value, shown.getvalue().count("Round ")


def peer_gas(qp, value_qubits, patience, seed, pass_manager):
    from qiskit_aer.primitives import SamplerV2
    from qiskit_optimization.algorithms import GroverOptimizer
    from qiskit_optimization.utils import algorithm_globals

    algorithm_globals.random_seed = seed
    result = GroverOptimizer(value_qubits, num_iterations=patience, sampler=SamplerV2(seed=seed),
                             pass_manager=pass_manager).solve(qp)
    return result.fval, len(result.operation_counts)


def gas(problem, qp, n, optimum, value_qubits, patiences, seeds, timeout):
    pass_manager = aer_pass_manager() if qp is not None else None
    print(f"Grover adaptive search, {seeds} seeds per patience (rounds in a row without improvement before "
          "stopping); the two sides alternate seed by seed")
    print(f"{'solver':<44}{'patience':>9}{'median time':>13}{'optimum reached':>17}{'median value':>14}"
          f"{'median rounds':>15}")
    for patience in patiences:
        runs = {"velmora GAS (continue_times)": [], "qiskit GroverOptimizer (num_iterations)": []}
        for seed in range(seeds):
            print(f"  GAS, patience {patience}, seed {seed} ...", file=sys.stderr, flush=True)
            sides = [("velmora GAS (continue_times)", lambda: ours_gas(problem, patience, seed))]
            if qp is not None:
                sides.append(("qiskit GroverOptimizer (num_iterations)",
                              lambda: with_timeout(timeout, lambda: peer_gas(qp, value_qubits, patience, seed,
                                                                             pass_manager))))
            for label, run in (sides if seed % 2 == 0 else sides[::-1]):
                try:
                    seconds, (value, rounds) = seconds_of(run)
                    runs[label].append((seconds, value, rounds))
                except Exception as error:
                    if not timed_out(error):
                        raise
                    runs[label].append((timeout, None, None))
        for label, results in runs.items():
            if not results:
                continue
            done = [r for r in results if r[1] is not None]
            hits = sum(r[1] == optimum for r in done)
            stopped = len(results) - len(done)
            median = statistics.median(r[0] for r in results)
            value = statistics.median(r[1] for r in done) if done else float("nan")
            rounds = statistics.median(r[2] for r in done) if done else float("nan")
            note = f" ({stopped} stopped at {timeout} s)" if stopped else ""
            print(f"{label:<44}{patience:>9}{fmt_time(median):>13}{f'{hits}/{len(results)}':>17}"
                  f"{value:>14.1f}{rounds:>15.0f}{note}")


# ---- QAOA --------------------------------------------------------------------------------

def ramp(op, layers):
    """Our driver's starting point (gamma_l = 0.75 s_l / S, beta_l = 0.75 (1 - s_l),
    s_l = (l - 1/2) / p, S the largest sum of |coefficient| over the terms on one
    qubit), in qiskit's parameter order (the betas, then the gammas)."""
    per_qubit = np.zeros(op.num_qubits)
    for z, coefficient in zip(op.paulis.z, op.coeffs):
        per_qubit[z] += abs(coefficient.real)
    scale = per_qubit.max() or 1.0
    s = (np.arange(layers) + 0.5) / layers
    return np.concatenate([(1 - s) * 0.75, s * 0.75 / scale])


def figures(probabilities, values, optimum, rng):
    """<Q>, P(optimum), the most probable value and the best of SAMPLES draws."""
    draws = rng.choice(len(probabilities), SAMPLES, p=probabilities / probabilities.sum())
    return {"mean": float(probabilities @ values), "p_opt": float(probabilities[values == optimum].sum()),
            "most_probable": float(values[np.argmax(probabilities)]), "best_of": float(values[draws].min())}


def ours_distribution(probs, n):
    """Our outcome dictionary as an array indexed like all_values (variable k is character k)."""
    out = np.zeros(2**n)
    for key, p in probs.items():
        out[sum(int(c) << k for k, c in enumerate(key))] = p
    return out


def exact_distribution(ansatz, point):
    from qiskit.quantum_info import Statevector

    circuit = ansatz.remove_final_measurements(inplace=False)
    return Statevector(circuit.assign_parameters(point)).probabilities()


class PeerQaoa:
    """qiskit's two ways of running QAOA on the problem, from our starting point."""

    def __init__(self, qp, seed):
        self.qp, self.seed = qp, seed
        self.op, self.offset = qp.to_ising()
        self.pass_manager = aer_pass_manager()
        from qiskit.transpiler import generate_preset_pass_manager

        self.plain_gates = generate_preset_pass_manager(optimization_level=0, basis_gates=["h", "rx", "rz", "rzz",
                                                                                          "cx"])

    def same_method(self, layers):
        from qiskit.primitives import StatevectorEstimator
        from qiskit_algorithms import VQE
        from qiskit_algorithms.optimizers import SLSQP

        # Transpiled once into plain gates: the estimator would otherwise build
        # the matrix exponential of the whole Hamiltonian at every evaluation.
        ansatz = self.plain_gates.run(_ansatz(self.op, layers))
        result = VQE(StatevectorEstimator(seed=self.seed), ansatz, SLSQP(),
                     initial_point=ramp(self.op, layers)).compute_minimum_eigenvalue(self.op)
        return ansatz, result.optimal_point, None, result.eigenvalue.real + self.offset

    def sampler(self, layers):
        from qiskit_aer.primitives import SamplerV2
        from qiskit_algorithms import QAOA
        from qiskit_algorithms.optimizers import SLSQP
        from qiskit_optimization.algorithms import MinimumEigenOptimizer

        qaoa = QAOA(SamplerV2(seed=self.seed), SLSQP(), reps=layers, initial_point=ramp(self.op, layers),
                    transpiler=self.pass_manager)
        result = MinimumEigenOptimizer(qaoa).solve(self.qp)
        return qaoa.ansatz, result.min_eigen_solver_result.optimal_point, result.fval, None


def our_parameters(problem, n, layers, probs):
    """Our final angles (gammas, then betas): the driver run on the Hamiltonian
    that Mivesk_QAOA builds (variable v on qubit n-1-v), its outcome
    probabilities checked against Mivesk_QAOA's."""
    from velmora3.hamiltonian import PauliOperator
    from velmora_alg.QAOA.qaoa import QAOA, p_1

    A, b = problem["quadratic"], problem["linear"]
    h = 0 * PauliOperator({"": 1})
    for v in range(n):
        h += (b[v] + A[v][v]) * p_1(n - 1 - v)
    for v in range(n):
        for w in range(v + 1, n):
            h += ((A[v][w] + A[w][v]) * p_1(n - 1 - v)) * p_1(n - 1 - w)
    h = h + PauliOperator({"": problem["constant"]})
    driver_probs, theta, _ = QAOA(problem=h).run(layer=layers, optimizer="SLSQP")
    if max(abs(driver_probs[k] - probs[k]) for k in probs) > 1e-12:
        raise SystemExit("Mivesk_QAOA and the driver on the same Hamiltonian disagree")
    return np.asarray(theta)


def angles(theta, layers):
    return (f"gamma {np.array2string(np.asarray(theta[:layers]), precision=3)}, "
            f"beta {np.array2string(np.asarray(theta[layers:]), precision=3)}")


def qaoa(problem, qp, n, optimum, layer_counts, repeats, timeout):
    values = all_values(problem, n)
    peer = PeerQaoa(qp, seed=0) if qp is not None else None
    print(f"QAOA from the same starting point (our ramp), SLSQP; times are medians of {max(repeats, 3)} runs, "
          "the solvers alternating; figures from the exact final state at each solver's parameters")
    costs = {"velmora": one_time_costs("velmora", n)}
    if peer:
        costs["qiskit"] = one_time_costs("qiskit", n)
    print("one-time costs, in a fresh interpreter (medians of 3): "
          + "; ".join(f"{side}: " + ", ".join(f"{k} {fmt_time(v)}" for k, v in c.items()) for side, c in costs.items())
          + " (importing the modules, then the first and a second 1-layer run)")
    header = (f"{'solver':<52}{'layers':>7}{'time':>10}{'<Q>':>9}{'P(opt)':>9}{'most probable':>15}"
              f"{'returned':>10}{'best of 1024':>14}")
    for layers in layer_counts:
        print(f"  QAOA, {layers} layer(s) ...", file=sys.stderr, flush=True)
        runners = {"velmora Mivesk_QAOA, exact energy": lambda: Mivesk_QAOA(problem).run(layer=layers,
                                                                                          optimizer="SLSQP")}
        if peer:
            runners["qiskit VQE + QAOAAnsatz, exact energy"] = lambda: peer.same_method(layers)
            runners["qiskit QAOA + MinimumEigenOptimizer, 1024 shots"] = lambda: with_timeout(
                timeout, lambda: peer.sampler(layers))
        print()
        try:
            medians, results = interleaved(repeats, runners)
        except Exception as error:
            if not timed_out(error):
                raise
            print(f"{layers} layer(s): a qiskit run took longer than {timeout} s")
            continue
        rng = np.random.default_rng(layers)
        probs = results["velmora Mivesk_QAOA, exact energy"]
        ours = ours_distribution(probs, n)
        rows = [("velmora Mivesk_QAOA, exact energy", figures(ours, values, optimum, rng), None,
                 our_parameters(problem, n, layers, probs))]
        distributions = {"velmora": ours}
        for label in list(runners)[1:]:
            ansatz, point, fval, energy = results[label]
            probabilities = exact_distribution(ansatz, point)
            distributions[label] = probabilities
            f = figures(probabilities, values, optimum, rng)
            if energy is not None and abs(energy - f["mean"]) > 1e-6:
                raise SystemExit(f"{label}: its energy {energy} is not <Q> {f['mean']} of its final state")
            # qiskit orders the angles betas first; shown as ours, gammas first.
            rows.append((label, f, fval if energy is None else "energy", _ours_order(point, layers)))
        if peer:
            start = figures(exact_distribution(peer.plain_gates.run(_ansatz(peer.op, layers)), ramp(peer.op, layers)),
                            values, optimum, rng)
            print(f"{layers} layer(s); at the common starting point ({angles(_ours_order(ramp(peer.op, layers), layers), layers)}) "
                  f"<Q> = {start['mean']:.3f} (uniform superposition: {values.mean():.3f})")
        print(header)
        for label, f, returned, theta in rows:
            shown = f"{f['most_probable']:.1f}" if returned is None else (
                returned if isinstance(returned, str) else f"{returned:.1f}")
            print(f"{label:<52}{layers:>7}{fmt_time(medians[label]):>10}{f['mean']:>9.3f}{f['p_opt']:>9.4f}"
                  f"{f['most_probable']:>15.1f}{shown:>10}{f['best_of']:>14.1f}")
            print(f"{'':<4}final angles: {angles(theta, layers)}")
        if peer:
            same = distributions["qiskit VQE + QAOAAnsatz, exact energy"]
            print(f"{'':<4}total variation distance between our final state and qiskit's same-method one: "
                  f"{0.5 * np.abs(ours - same).sum():.2e}")


def _ansatz(op, layers):
    from qiskit.circuit.library import QAOAAnsatz

    return QAOAAnsatz(op, reps=layers)


def _ours_order(point, layers):
    return np.concatenate([point[layers:], point[:layers]])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--n", type=int, default=12)
    parser.add_argument("--seeds", type=int, default=5)
    parser.add_argument("--patience", default="3,10", help="comma-separated patiences of the adaptive search")
    parser.add_argument("--layers", default="1,3", help="comma-separated QAOA layer counts")
    parser.add_argument("--repeats", type=int, default=3, help="timed QAOA runs per solver (median, at least 3)")
    parser.add_argument("--peer-timeout", type=int, default=600, help="seconds allowed to one peer run")
    parser.add_argument("--skip-peers", action="store_true", help="time only velmora_alg")
    args = parser.parse_args()
    # The peers' simulations may grow large: a MemoryError here rather than
    # the machine's out-of-memory killer.
    resource.setrlimit(resource.RLIMIT_AS, (8 << 30, 8 << 30))
    problem = random_qubo(args.n, 5)
    model = QuadraticBinary(problem)
    optimum = model.miveskbytraversal()[1]
    value_qubits = model.query_qnumber()[1]
    if abs(all_values(problem, args.n).min() - optimum) > 1e-9:
        raise SystemExit("the exhaustive search and the table of values disagree on the minimum")
    qp = None
    if not args.skip_peers:
        try:
            qp = quadratic_program(problem, args.n)
        except ImportError as error:
            print(f"qiskit-optimization is not installed ({error}); timing velmora_alg only")
    print(f"random {args.n}-variable integer QUBO (coefficients in -3..3), {value_qubits} value qubits, "
          f"minimum {optimum}; exhaustive search in C++ {fmt_time(interleaved(3, {'x': model.miveskbytraversal})[0]['x'])}")
    patiences = [int(p) for p in args.patience.split(",") if p]
    layer_counts = [int(p) for p in args.layers.split(",") if p]
    if patiences:
        print()
        gas(problem, qp, args.n, optimum, value_qubits, patiences, args.seeds, args.peer_timeout)
    if layer_counts:
        print()
        qaoa(problem, qp, args.n, optimum, layer_counts, args.repeats, args.peer_timeout)


if __name__ == "__main__":
    main()
