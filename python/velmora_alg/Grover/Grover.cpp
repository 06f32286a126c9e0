// velmora_alg.Grover.Grover: Grover search and Grover adaptive search on the
// engine. Oracles come from the caller as framework circuits; the variable
// register is qubits 0..n-1, any ancillas or value qubits follow.
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "arg_checks.hpp"
#include "error_text.hpp"
#include "finite_checks.hpp"
#include "framework_gates.hpp"
#include "host/interrupts.hpp"
#include "host/without_gil.hpp"
#include "memory_budget.hpp"
#include "py_class.hpp"
#include "py_function.hpp"
#include "python_ops.hpp"
#include "run_outcomes.hpp"
#include "velmora/circuit.hpp"
#include "velmora/program.hpp"
#include "velmora/random.hpp"
#include "velmora/sampling.hpp"
#include "velmora/simulator.hpp"
#include "velmora/state_vector.hpp"

namespace py = pybind11;

namespace velmora_alg::grover {

namespace {

using velmora::Circuit;
using velmora::Complex;
using velmora::Gate;
using velmora::GateKind;
using velmora::Qubit;

const char* const module_name = "velmora_alg.Grover.Grover";

// Simulations beyond this many qubits (variables and value register) are refused.
constexpr Qubit max_total_qubits = 26;
// With 26 qubits allowed in all, the largest variable register still leaves two for values or
// ancillas.
constexpr Qubit max_variables = 24;
constexpr std::uint64_t shots_per_round = 64;

// Acts on qubits 0..n-1 alone, so value qubits or ancillas above them stay in |0> when a search
// starts.
Circuit hadamard_layer(Qubit n) {
    Circuit c;
    for (Qubit q = 0; q < n; ++q) c.append(single_qubit_gate(GateKind::H, q));
    return c;
}

// 2|s><s| - I on qubits 0..n-1, up to a global phase: H, X, multi-controlled Z, X, H.
Circuit diffusion(Qubit n) {
    // |s> is the uniform state. H and X map it to the all-ones state, the one state whose sign the
    // controlled Z flips; the second X and H layers undo the mapping.
    Circuit c = hadamard_layer(n);
    for (Qubit q = 0; q < n; ++q) c.append(single_qubit_gate(GateKind::X, q));
    // n must be at least 1, which both callers check first. With n = 1 no control is left, and a
    // plain Z on qubit 0 takes the place of the controlled one.
    std::vector<Qubit> controls(n - 1);
    std::iota(controls.begin(), controls.end(), Qubit{0});
    const Gate z = single_qubit_gate(GateKind::Z, n - 1);
    c.append(controls.empty() ? z : z.controlled(controls));
    for (Qubit q = 0; q < n; ++q) c.append(single_qubit_gate(GateKind::X, q));
    c.append(hadamard_layer(n));
    return c;
}

// Accepts an integer in low..high, both ends included. Objects with __index__ pass, numpy integers
// among them, while bool is refused explicitly because Python counts it as an int.
Qubit checked_count(py::handle obj, const char* name, Qubit low, Qubit high) {
    if (PyBool_Check(obj.ptr()) || !PyIndex_Check(obj.ptr()) || PyFloat_Check(obj.ptr()))
        (ErrorText() << name << " must be an integer, got " << py::str(py::type::handle_of(obj).attr("__name__")))
            .raise(PyExc_TypeError);
    const py::object value = checked(PyNumber_Index(obj.ptr()));
    // A null exception type makes the conversion clamp instead of raising: 10**30 arrives as the
    // largest Py_ssize_t and fails the range check below, whose message still prints the full
    // number.
    const Py_ssize_t v = PyNumber_AsSsize_t(value.ptr(), nullptr);
    if (v < static_cast<Py_ssize_t>(low) || v > static_cast<Py_ssize_t>(high))
        (ErrorText() << name << " must be between " << static_cast<long long>(low) << " and "
                     << static_cast<long long>(high) << ", got " << py::str(value))
            .raise(PyExc_ValueError);
    return static_cast<Qubit>(v);
}

// Returns a copy, so the circuit no longer depends on the Python object and can be used while the
// GIL is released.
Circuit as_circuit(py::handle obj, const char* what) {
    if (!py::isinstance<Circuit>(obj))
        (ErrorText() << what << " must give a QCircuit, got " << py::str(py::type::handle_of(obj).attr("__name__")))
            .raise(PyExc_TypeError);
    return obj.cast<const Circuit&>();
}

// Shots drawn from the distribution by the framework's process-wide
// generator, the one velmora3.core.seed() seeds.
std::vector<std::pair<velmora::Index, std::uint64_t>> draw(const std::vector<double>& probs, std::uint64_t shots) {
    return velmora::sample_histogram_shared(probs, shots);
}

// "x_{n-1} ... x_0": the outcome string of the variable register.
std::string outcome_text(velmora::Index value, Qubit n) {
    // Bit j lands at position n-1-j: with n = 3, value 1 (x_0 alone set) gives "001".
    std::string s(n, '0');
    for (Qubit j = 0; j < n; ++j) s[n - 1 - j] = ((value >> j) & 1) ? '1' : '0';
    return s;
}

// The same outcome in variable order, the reverse of outcome_text: with n = 3, value 1 gives [1,
// 0, 0].
py::list assignment_of(velmora::Index value, Qubit n) {
    py::list out(n);
    // PyList_SET_ITEM takes over the reference, so release() must give it up; otherwise the
    // temporary would drop it and leave the list with a dangling item.
    for (Qubit j = 0; j < n; ++j) PyList_SET_ITEM(out.ptr(), j, py::int_((value >> j) & 1).release().ptr());
    return out;
}

// The oracle for one threshold, ready for the rounds that use it.
class Oracle {
public:
    Oracle(Qubit n, Qubit m, Circuit circuit) : n_(n), m_(m), circuit_(std::move(circuit)) {
        // Applied to the uniform superposition with the value register in |0>:
        // when every branch returns to |0> with a phase, the oracle is that
        // diagonal on the variables, and the rounds run on n qubits only.
        velmora::StateVector sv(n + m);
        sv.apply(hadamard_layer(n));
        sv.apply(circuit_);
        const auto amps = sv.amplitudes();
        const velmora::Index size = velmora::Index{1} << n;
        double kept = 0.0;
        // The variables are the low bits, so indices 0..2^n-1 are the states whose value register
        // reads 0, and kept is their total probability.
        for (velmora::Index x = 0; x < size; ++x) kept += std::norm(amps[x]);
        // The tolerance absorbs floating-point rounding. When the test fails, phases_ stays empty,
        // which sends probabilities() down the full-width path.
        if (std::abs(kept - 1.0) < 1e-9) {
            // A uniform amplitude is 1/sqrt(2^n), so this scale leaves just the factor the oracle
            // put on x. With n = 2, an amplitude turned from 0.5 to -0.5 gives -1.
            const double scale = std::sqrt(static_cast<double>(size));
            phases_.resize(size);
            for (velmora::Index x = 0; x < size; ++x) phases_[x] = amps[x] * scale;
        }
    }

    // Outcome probabilities of the variables after `rotations` Grover iterations.
    std::vector<double> probabilities(std::uint64_t rotations, const Circuit& diffusion) const {
        // Multiplying by the stored factors stands in for the oracle circuit, so each rotation
        // works on 2^n amplitudes instead of 2^(n+m).
        if (!phases_.empty()) {
            velmora::StateVector sv(n_);
            sv.apply(hadamard_layer(n_));
            for (std::uint64_t r = 0; r < rotations; ++r) {
                auto amps = sv.amplitudes();
                for (size_t x = 0; x < phases_.size(); ++x) amps[x] *= phases_[x];
                sv.apply(diffusion);
            }
            return sv.probabilities();
        }
        // Here the value register is simulated too and is not reset between rotations: whatever
        // the oracle leaves in it enters the next one. The diffusion touches the variables alone.
        velmora::StateVector sv(n_ + m_);
        sv.apply(hadamard_layer(n_));
        for (std::uint64_t r = 0; r < rotations; ++r) {
            sv.apply(circuit_);
            sv.apply(diffusion);
        }
        std::vector<Qubit> variables(n_);
        std::iota(variables.begin(), variables.end(), Qubit{0});
        // Sums out the value register. Listing the variables as 0..n-1 keeps variable j at bit j
        // of the index, matching the shorter path and outcome_text.
        return velmora::marginal(sv.probabilities(), variables);
    }

private:
    // Nothing here changes after construction, and probabilities() starts from a fresh state on
    // each call, so one Oracle can serve every round that shares its threshold.
    Qubit n_, m_;
    Circuit circuit_;
    std::vector<Complex> phases_;   // empty: the oracle leaves the value register entangled
};

// One distinct outcome of a round with what value_function returned for it. The value stays a
// Python object, so candidates are ranked without first being rounded to a double.
struct Candidate {
    velmora::Index outcome;
    py::object value;
};

// Keeps two records apart: threshold, which steers the oracle and falls on a strict improvement,
// and best_value with its outcomes, which follows what was measured. With init_value 0 and a
// function whose smallest value is 3, the threshold stays 0 while the search can still report 3.
py::object run_search(py::handle self, py::handle continue_times_obj, py::handle n_value_function,
                      py::handle value_function, py::handle process_show_obj) {
    const Qubit n = checked_count(self.attr("n_index"), "n_index", 1, max_variables);
    const py::object oracle_builder = self.attr("oracle_circuit");
    if (!PyCallable_Check(oracle_builder.ptr())) throw py::type_error("oracle_circuit must be callable");
    if (!PyCallable_Check(n_value_function.ptr())) throw py::type_error("n_value_function must be callable");
    if (!PyCallable_Check(value_function.ptr())) throw py::type_error("value_function must be callable");
    const Qubit patience = checked_count(continue_times_obj, "continue_times", 0, 1u << 30);
    const bool process_show = truth(process_show_obj);
    py::object threshold = self.attr("init_value");
    // The converted result is dropped: threshold remains the caller's own object, so an int
    // reaches the oracle builder as an int.
    finite_float(threshold, "init_value");   // a finite number; anything float() refuses stops here

    const py::module_ np = py::module_::import("numpy");
    const py::object randint = np.attr("random").attr("randint");
    const py::object print = py::module_::import("builtins").attr("print");
    const Circuit diffuser = diffusion(n);
    // ldexp(1.0, n) is 2^n, so n = 4 gives a limit of 4 and at most 3 rotations in a round.
    const double limit = std::sqrt(std::ldexp(1.0, static_cast<int>(n)));
    double m_limit = 1.0;
    const double growth = 8.0 / 7.0;

    py::object best_value = py::none();
    // Serves as an ordered set: the flag is not read, and an outcome measured again in a later
    // round adds no second entry.
    std::map<velmora::Index, bool> best;   // outcomes at the best value, ascending
    std::unique_ptr<Oracle> oracle;
    // Holding a reference keeps the old threshold alive, so a new object cannot reuse its address
    // and pass the identity test below by accident.
    py::object oracle_threshold = py::none();
    // The oracle for the current threshold, built when the threshold changed.
    auto oracle_for = [&](py::handle current) -> const Oracle& {
        // The test is identity, not equality. An unchanged threshold is the same object from round
        // to round; an equal value in another object would merely cost a rebuild.
        if (!oracle || !oracle_threshold.is(current)) {
            // The register gets one value qubit even when the callback returns 0. Both counts are
            // bounded before they are added, so the sum is at most 24 + 26 = 50 and cannot
            // overflow.
            const Qubit m = std::max<Qubit>(
                1, checked_count(n_value_function(current), "n_value_function's result", 0, max_total_qubits));
            if (n + m > max_total_qubits)
                (ErrorText() << "the search needs " << static_cast<long long>(n) << " variable and "
                             << static_cast<long long>(m) << " value qubits, more than "
                             << static_cast<long long>(max_total_qubits))
                    .raise(PyExc_ValueError);
            // The builder is Python code and needs the GIL. The simulation in Oracle's constructor
            // does not, as it works on a circuit already copied out of Python, so the GIL is
            // released just for that.
            Circuit circuit = as_circuit(oracle_builder(qubit_index_list(n + m), current), "oracle_circuit");
            oracle = velmora::host::without_gil([&] { return std::make_unique<Oracle>(n, m, std::move(circuit)); });
        }
        oracle_threshold = py::reinterpret_borrow<py::object>(current);
        // The reference lasts until a call with a new threshold replaces the oracle, so it must
        // not be kept across rounds.
        return *oracle;
    };
    // Built and checked before the first round, whatever the rounds draw: a
    // round of 0 rotations never applies the oracle, and a search made only
    // of such rounds would otherwise answer without ever having checked it.
    oracle_for(threshold);
    Qubit misses = 0;
    // misses counts consecutive failures and an improvement sets it back to 0, so the total number
    // of rounds is not fixed in advance; round itself is used for printing.
    for (std::uint64_t round = 1; misses < patience; ++round) {
        velmora::host::check_interrupts();
        // randint excludes its upper bound. M = 1 gives high = 1, so the first round has 0
        // rotations; after one miss M = 8/7 gives high = 2, and the draw is 0 or 1.
        const std::uint64_t high = static_cast<std::uint64_t>(std::ceil(m_limit));
        const std::uint64_t rotations = py::int_(randint(0, high)).cast<std::uint64_t>();
        std::vector<double> probs;
        if (rotations == 0) {
            // Without rotations the variables are still uniformly distributed, so equal weights
            // replace a simulation. They sum to 2^n here, not to 1.
            probs.assign(velmora::Index{1} << n, 1.0);
        } else {
            const Oracle& current = oracle_for(threshold);
            probs = velmora::host::without_gil([&] { return current.probabilities(rotations, diffuser); });
        }
        const auto histogram = draw(probs, shots_per_round);
        std::vector<Candidate> candidates;
        // The histogram holds each outcome once, so value_function is called once per distinct
        // outcome however many of the 64 shots hit it.
        for (const auto& [outcome, count] : histogram) {
            (void)count;
            py::object value = value_function(py::str(outcome_text(outcome, n)));
            // NaN compares as neither better nor worse than anything: the
            // search could not rank the outcome it measured.
            require_finite(value, "value_function's result");
            candidates.push_back({outcome, std::move(value)});
        }
        // 64 shots yield at least one outcome, so front() exists, and the vector no longer grows,
        // which keeps the pointer valid. The strict comparison leaves the earlier candidate in
        // place on a tie.
        const Candidate* round_best = &candidates.front();
        for (const Candidate& c : candidates)
            if (compare(c.value, round_best->value, Py_LT)) round_best = &c;
        // A smaller value empties the set before its outcome goes in, and an equal one joins it:
        // values 2, 1, 1 leave the last two outcomes. This happens in rounds without improvement
        // too, so ties found late still reach the result.
        for (const Candidate& c : candidates) {
            if (best_value.is_none() || compare(c.value, best_value, Py_LT)) {
                best_value = c.value;
                best.clear();
                best[c.outcome] = true;
            } else if (compare(c.value, best_value, Py_EQ)) {
                best[c.outcome] = true;
            }
        }
        // Equality counts as a miss. Otherwise measuring the same minimum again would keep
        // resetting misses and the search might not end.
        const bool improved = compare(round_best->value, threshold, Py_LT);
        if (improved) {
            // The new threshold object is what makes oracle_for rebuild. With M back at 1 the next
            // round has 0 rotations, so the rebuild waits, and a threshold beaten by that plain
            // sample costs no oracle at all.
            threshold = round_best->value;
            m_limit = 1.0;
            misses = 0;
        } else {
            // For n = 2 the limit is 2: M runs 1, 1.14, 1.31, 1.49, 1.71, 1.95, 2, so ceil(M)
            // stops at 2 and no round draws more than one rotation.
            m_limit = std::min(m_limit * growth, limit);
            ++misses;
        }
        // The threshold printed is the one after this round's update, so on an improvement it
        // equals the measured value.
        if (process_show)
            print(py::str("Round {}: rotations {}, measured {} value {}, threshold {}")
                      .format(round, rotations, assignment_of(round_best->outcome, n), round_best->value, threshold));
    }
    py::list assignments;
    // Counter order with x_0 most significant, as the exhaustive search lists ties.
    std::vector<std::pair<std::string, velmora::Index>> ordered;
    for (const auto& [outcome, flag] : best) {
        (void)flag;
        // With n = 2, outcome 1 has text "01" and key "10", while outcome 2 has key "01". Outcome
        // 2 therefore sorts first, giving [0, 1] before [1, 0].
        std::string key = outcome_text(outcome, n);
        std::reverse(key.begin(), key.end());
        ordered.emplace_back(std::move(key), outcome);
    }
    std::sort(ordered.begin(), ordered.end());
    for (const auto& entry : ordered) assignments.append(assignment_of(entry.second, n));
    // best_value is still None just when continue_times was 0 and no round ran; the assignment
    // list is then empty. The conversion to float waits until here, after the comparisons are
    // done.
    const py::object value = best_value.is_none() ? threshold : best_value;
    return py::make_tuple(assignments, py::float_(to_double(value)));
}

// ---- Grover search with a fixed oracle ----------------------------------------

Circuit grover_circuit(py::handle self, py::handle iterations_obj) {
    // The attributes are read and checked on each call rather than in __init__, so a value
    // assigned to them between calls takes effect here.
    const Qubit n = checked_count(self.attr("n_index"), "n_index", 1, max_variables);
    const Qubit ancillas = checked_count(self.attr("n_ancilla"), "n_ancilla", 0, max_total_qubits);
    const Qubit iterations = checked_count(iterations_obj, "iterations", 0, 1u << 20);
    if (n + ancillas > max_total_qubits) throw py::value_error("too many qubits for the simulator");
    const py::object oracle_obj = self.attr("oracle");
    // A callable oracle is called anew for each circuit with the list [0, ..., n + ancillas - 1];
    // a ready circuit is used as it is.
    const Circuit oracle = PyCallable_Check(oracle_obj.ptr()) ? as_circuit(oracle_obj(qubit_index_list(n + ancillas)), "oracle")
                                                             : as_circuit(oracle_obj, "oracle");
    if (oracle.width() > n + ancillas)
        throw py::value_error("the oracle acts on qubits beyond the variables and ancillas");
    const Circuit diffuser = diffusion(n);
    // The estimate comes before the loop because c grows by one oracle and one diffuser per
    // iteration, and iterations may be as large as 2^20.
    require_memory(velmora::run_memory_bytes(oracle, iterations) + velmora::run_memory_bytes(diffuser, iterations),
                   ("a Grover circuit of " + std::to_string(iterations) + " iterations").c_str());
    Circuit c = hadamard_layer(n);
    // The oracle must come first: it marks by sign, and the diffusion turns each amplitude a into
    // 2*mean - a. With two variables and one marked state, the amplitudes 0.5, 0.5, 0.5, -0.5 have
    // mean 0.25 and become 0, 0, 0, 1.
    for (Qubit r = 0; r < iterations; ++r) {
        c.append(oracle);
        c.append(diffuser);
    }
    return c;
}

// Gets its circuit from grover_circuit, which also checks the oracle and the total qubit count,
// then measures and samples it. Both read the same attributes, so the register sizes agree.
py::dict grover_run(py::handle self, py::handle iterations, py::handle shots_obj) {
    const Circuit c = grover_circuit(self, iterations);
    const Qubit n = checked_count(self.attr("n_index"), "n_index", 1, max_variables);
    const Qubit ancillas = checked_count(self.attr("n_ancilla"), "n_ancilla", 0, max_total_qubits);
    const Qubit shots = checked_count(shots_obj, "shots", 1, 1u << 30);
    // The width comes from the attributes, not from the circuit, so ancillas that the oracle
    // leaves untouched are still part of the register.
    velmora::Program program(n + ancillas);
    program.append(c);
    // Qubit q is recorded in classical bit q. Ancillas are not measured, so the resulting keys
    // cover the variables alone.
    for (Qubit q = 0; q < n; ++q) program.append(velmora::Measurement{q, q});
    // The simulation uses C++ objects only, so other Python threads can run meanwhile; the dict is
    // built after the GIL is held again.
    const velmora::RunResult result = velmora::host::without_gil([&] {
        velmora::Simulator simulator;
        return simulator.run(program, shots);
    });
    py::dict out;
    for (const auto& [key, count] : result.counts()) out[py::str(key)] = py::int_(count);
    return out;
}

constexpr const char* module_doc = R"doc(Grover search and Grover adaptive search.

    Grover                 amplitude amplification with a fixed oracle
    GroverAdaptiveSearch   minimisation by repeated Grover searches below a
                           falling threshold (Bulger, Baritompa and Wood, with
                           the Boyer-Brassard-Hoyer-Tapp rotation schedule)

The variable register is qubits 0..n-1 (variable i on qubit i); outcome
strings are written variable n-1 first, variable 0 last. Random choices come
from numpy's global generator and shots from the framework's, so
np.random.seed and velmora3.core.seed make a run reproducible.
)doc";

constexpr const char* gas_doc = R"doc(GroverAdaptiveSearch(init_value, n_index, oracle_circuit)

Grover adaptive search for the minimum of a function of n_index bits.

Parameters:
    init_value: the first threshold, a real number.
    n_index (int): the number of variables, 1 to 24.
    oracle_circuit: a callable (qubit_list, threshold) -> QCircuit. qubit_list
        is the list [0, ..., n_index + m - 1]: the variables, then m value
        qubits in |0...0> (m from run's n_value_function, at least 1). The
        circuit must flip the sign of exactly the variable states whose value
        lies below the threshold.

Example:
    >>> from velmora_alg.Mivesk.Mivesk import Mivesk_GAS_dunvel
    >>> g = Mivesk_GAS_dunvel({"quadratic": None, "linear": [1, -2], "constant": 0})
    >>> s = GroverAdaptiveSearch(init_value=0, n_index=2, oracle_circuit=g._flip_oracle_function)
    >>> s.run(n_value_function=g._n_value_function, value_function=g._value_function)
    ([[0, 1]], -2.0)
)doc";

constexpr const char* gas_init_doc = "__init__(self, init_value, n_index, oracle_circuit) -> None: stores the three arguments as attributes.";

constexpr const char* gas_run_doc = R"doc(run(self, continue_times=5, n_value_function=None, value_function=None, process_show=False)

Runs the search. Each round draws a number of Grover rotations uniformly from
0 .. ceil(M) - 1 with numpy's global generator, prepares the variables in
uniform superposition, applies that many times the oracle for the current
threshold followed by the diffusion operator, and samples 64 shots. Each
distinct outcome is evaluated with value_function; the best one counts. When
it lies below the threshold, the threshold becomes its value and M returns to
1; otherwise M grows by the factor 8/7, up to sqrt(2^n). The search stops
after continue_times rounds in a row without improvement.

Parameters:
    continue_times (int): rounds without improvement before stopping (>= 0).
    n_value_function: callable threshold -> number of value qubits.
    value_function: callable outcome string (variable 0 last) -> value.
    process_show: print one line per round (round, rotations, the measured
        assignment and its value, the threshold) when true.

Returns:
    (assignments, value): every sampled assignment at the best value found,
    each a list of 0/1 in variable order, in counter order (x_0 most
    significant), and that value as a float. Without any round: ([],
    float(init_value)). The oracle for init_value is built and checked
    before the first round in every case, so a search never answers
    without having checked its oracle (a round of 0 rotations does not
    apply it).

Raises:
    TypeError: callbacks that are not callable, an oracle that gives no
        QCircuit, counts that are not integers, a non-numeric threshold.
    ValueError: counts out of range, more than 26 qubits in all, an oracle
        acting beyond its qubits; "init_value must be finite, got nan" (or an
        infinity); "value_function's result must be finite, got nan" when the
        value of a measured outcome is NaN or infinite (it could not be
        ranked). Errors of the callbacks pass through.
    KeyboardInterrupt: Ctrl-C stops the search between rounds and inside a
        round's simulation (a large continue_times is not a fault).

Example:
    >>> import numpy as np, velmora3.core
    >>> from velmora_alg.Mivesk.Mivesk import Mivesk_GAS_dunvel
    >>> g = Mivesk_GAS_dunvel({"quadratic": [[0, 2], [0, 0]], "linear": [-1, -1], "constant": 0})
    >>> np.random.seed(0); velmora3.core.seed(0)
    >>> s = GroverAdaptiveSearch(init_value=0, n_index=2, oracle_circuit=g._flip_oracle_function)
    >>> s.run(continue_times=5, n_value_function=g._n_value_function, value_function=g._value_function)
    ([[0, 1], [1, 0]], -1.0)
)doc";

constexpr const char* grover_doc = R"doc(Grover(n_index, oracle, n_ancilla=0)

Grover search with a fixed oracle.

Parameters:
    n_index (int): the number of variable qubits (qubits 0..n_index-1).
    oracle: a QCircuit on the variables and n_ancilla ancillas (qubits
        n_index..n_index+n_ancilla-1, starting in |0>) that flips the sign of
        the marked states, or a callable qubit_list -> such a QCircuit.
    n_ancilla (int): the number of ancilla qubits.

Methods:
    circuit(iterations) -> QCircuit: H on the variables, then `iterations`
        times the oracle and the diffusion operator.
    run(iterations, shots=64) -> dict: counts of the measured variables
        (variable 0 last), sampled with the framework's generator.

Example:
    >>> from velmora3.core import QCircuit, CZ
    >>> Grover(2, QCircuit() << CZ(0, 1)).run(1)
    {'11': 64}
)doc";

// Builds the Python class from a dictionary of methods. In each lambda a[0] is self, and the later
// entries follow the order of the parameter list, so the two must be changed together.
void define_search(py::module_& m) {
    py::dict ns;
    ns["__doc__"] = gas_doc;
    ns["__init__"] = make_method(module_name, "GroverAdaptiveSearch", "__init__", gas_init_doc,
                            {Parameter::required("init_value"), Parameter::required("n_index"),
                             Parameter::required("oracle_circuit")},
                            [](BoundArguments a) {
                                py::setattr(a[0], "init_value", a[1]);
                                py::setattr(a[0], "n_index", a[2]);
                                py::setattr(a[0], "oracle_circuit", a[3]);
                                // Python raises TypeError when __init__ returns anything but None.
                                return py::object(py::none());
                            });
    // The None defaults of the two callbacks do not pass the callable checks in run_search, so a
    // call has to supply both.
    ns["run"] = make_method(module_name, "GroverAdaptiveSearch", "run", gas_run_doc,
                       {Parameter::with_default("continue_times", py::int_(5)),
                        Parameter::with_default("n_value_function", py::none()),
                        Parameter::with_default("value_function", py::none()),
                        Parameter::with_default("process_show", py::bool_(false))},
                       [](BoundArguments a) { return run_search(a[0], a[1], a[2], a[3], a[4]); });
    m.attr("GroverAdaptiveSearch") = new_class(module_name, "GroverAdaptiveSearch", py::make_tuple(), ns);
}

void define_grover(py::module_& m) {
    py::dict ns;
    ns["__doc__"] = grover_doc;
    ns["__init__"] = make_method(module_name, "Grover", "__init__", "__init__(self, n_index, oracle, n_ancilla=0) -> None: stores the arguments.",
                            {Parameter::required("n_index"), Parameter::required("oracle"),
                             Parameter::with_default("n_ancilla", py::int_(0))},
                            [](BoundArguments a) {
                                // Stored unchecked; wrong types or ranges show up when circuit or
                                // run is called.
                                py::setattr(a[0], "n_index", a[1]);
                                py::setattr(a[0], "oracle", a[2]);
                                py::setattr(a[0], "n_ancilla", a[3]);
                                return py::object(py::none());
                            });
    ns["circuit"] = make_method(module_name, "Grover", "circuit",
                           "circuit(self, iterations) -> QCircuit: H on the variables, then iterations x (oracle, diffusion).\n\n"
                           "Raises TypeError / ValueError for bad counts or an oracle that is no QCircuit, MemoryError\n"
                           "(naming the size) before building a circuit that would not fit in memory.\n\n"
                           "Example:\n    >>> from velmora3.core import QCircuit, Z\n    >>> [g.name for g in Grover(1, QCircuit() << Z(0)).circuit(1).gates()]   # H, oracle, diffusion\n"
                           "    ['H', 'Z', 'H', 'X', 'Z', 'X', 'H']",
                           {Parameter::required("iterations")},
                           [](BoundArguments a) { return py::cast(grover_circuit(a[0], a[1])); });
    // The lambda names py::object as its return type because grover_run returns a py::dict, while
    // the other methods already yield a py::object.
    ns["run"] = make_method(module_name, "Grover", "run",
                       "run(self, iterations, shots=64) -> dict[str, int]: counts of the variables after the search.\n\n"
                       "Raises TypeError / ValueError for bad counts or an oracle that is no QCircuit, MemoryError\n"
                       "(naming the size) before building a circuit that would not fit in memory. Ctrl-C stops\n"
                       "the run with KeyboardInterrupt.\n\n"
                       "Example:\n    >>> from velmora3.core import CZ, QCircuit\n    >>> Grover(2, QCircuit() << CZ(0, 1)).run(1)\n    {'11': 64}",
                       {Parameter::required("iterations"), Parameter::with_default("shots", py::int_(64))},
                       [](BoundArguments a) -> py::object { return grover_run(a[0], a[1], a[2]); });
    m.attr("Grover") = new_class(module_name, "Grover", py::make_tuple(), ns);
}

}  // namespace

}  // namespace velmora_alg::grover

// Importing the module runs this body, which puts both classes into it. The first argument forms
// the exported symbol PyInit_Grover, so it must match the module's file name or the import fails.
PYBIND11_MODULE(Grover, m) {
    m.doc() = velmora_alg::grover::module_doc;
    velmora_alg::grover::define_grover(m);
    velmora_alg::grover::define_search(m);
}
