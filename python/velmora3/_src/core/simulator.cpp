// CPUQVM, its results and the engine's random seed.
#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "bindings.hpp"
#include "convert.hpp"
#include "host/without_gil.hpp"
#include "uninitialised.hpp"
#include "velmora/memory.hpp"
#include "velmora/simulator.hpp"

namespace velmora::bind {

namespace {

// Writes `value` as k binary digits, most significant first, into key.
void write_bits(std::string& key, Index value) {
    const size_t k = key.size();
    for (size_t j = 0; j < k; ++j) key[k - 1 - j] = ((value >> j) & 1) ? '1' : '0';
}

// Runs this small take a few microseconds: handing the GIL over and back
// would cost a good part of that, and no other thread waits long.
bool is_quick(const Program& program, std::int64_t shots) {
    return program.width() <= 10 && program.circuit().size() <= 1000 && shots <= 10000;
}

// The shot count: any integer (int, numpy integers), 0 .. 2**53.
std::int64_t to_shots(py::handle obj) {
    if (PyFloat_Check(obj.ptr()) || !PyIndex_Check(obj.ptr()) || PySequence_Check(obj.ptr()))
        throw py::type_error("shots must be an integer, not " + type_name(obj));
    const py::object value = py::reinterpret_steal<py::object>(PyNumber_Index(obj.ptr()));
    if (!value) throw py::error_already_set();
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
    if (v == -1 && PyErr_Occurred()) throw py::error_already_set();
    if (overflow < 0 || (overflow == 0 && v < 0))
        throw py::value_error("shots must not be negative, got " + std::string(py::str(value)));
    if (overflow > 0 || v > max_shots)
        throw py::value_error("shots must be at most 2**53 (" + std::to_string(max_shots) + "), got " +
                              std::string(py::str(value)));
    return v;
}

// A CPUQVM keeps the result of its last run.
class QuantumMachine {
public:
    explicit QuantumMachine(std::optional<std::uint64_t> seed) : simulator_(seed ? Simulator(*seed) : Simulator()) {}

    void run(const Program& program, py::handle shots_obj) {
        const std::int64_t shots = to_shots(shots_obj);
        RunResult result;
        if (is_quick(program, shots)) {
            result = simulator_.run(program, shots);
        } else {
            // The run reads its own copy: without the GIL another thread may
            // append to (or re-initialise) the Python-owned program meanwhile.
            const Program copy = program;
            result = velmora::host::without_gil([&] { return simulator_.run(copy, shots); });
        }
        last_ = std::make_shared<const RunResult>(std::move(result));
    }

    std::shared_ptr<const RunResult> result() const {
        if (!last_) throw py::value_error("CPUQVM.result() was called before run()");
        return last_;
    }

private:
    Simulator simulator_;
    std::shared_ptr<const RunResult> last_;
};

// The Python objects an outcome table holds: per entry a key string of k
// characters, a float and the dict's own slots, about 150 + k bytes.
void check_table_fits(double entries, size_t k, const char* what) {
    check_fits(entries * (150.0 + static_cast<double>(k)), std::string(what) + " of " + std::to_string(k) +
                                                               " qubits (" + std::to_string(static_cast<long long>(entries)) +
                                                               " outcomes)");
}

py::dict prob_dict(const RunResult& r, py::handle qubits) {
    const auto q = to_qubits(qubits);
    if (q.size() <= 62) {
        // Every outcome when exact; at most one per distinct drawn state when sampled.
        const double outcomes = std::ldexp(1.0, static_cast<int>(q.size()));
        check_table_fits(r.is_sampled() ? std::min(outcomes, static_cast<double>(r.distinct_states())) : outcomes,
                         q.size(), "an outcome dictionary");
    }
    py::dict out;
    std::string key(q.size(), '0');
    for (const auto& [value, p] : r.prob_entries(q)) {
        write_bits(key, value);
        out[py::str(key)] = py::float_(p);
    }
    return out;
}

std::vector<double> prob_list(const RunResult& r, py::handle qubits) {
    const auto q = to_qubits(qubits);
    // A double in the engine's list, then a float object and a slot in Python's.
    if (q.size() <= 62)
        check_fits(std::ldexp(48.0, static_cast<int>(q.size())),
                   "an outcome list of " + std::to_string(q.size()) + " qubits");
    return r.prob_list(q);
}

py::dict counts(const RunResult& r) {
    py::dict out;
    for (const auto& [key, count] : r.counts()) out[py::str(key)] = py::int_(count);
    return out;
}

std::optional<std::uint64_t> to_seed(py::handle seed) {
    if (seed.is_none()) return std::nullopt;
    if (PyFloat_Check(seed.ptr()) || !PyIndex_Check(seed.ptr()))
        throw py::type_error("seed must be an integer or None, not " + type_name(seed));
    // numpy arrays have __index__ too, and a caller's __index__ may raise: the
    // conversion's failure becomes the TypeError, with the cause chained.
    const py::object value = py::reinterpret_steal<py::object>(PyNumber_Index(seed.ptr()));
    if (!value) {
        py::raise_from(PyExc_TypeError, ("seed must be an integer or None, not " + type_name(seed)).c_str());
        throw py::error_already_set();
    }
    // Any integer, negative or huge, seeds by its low 64 bits.
    const py::int_ mask(~std::uint64_t{0});
    const py::object low = py::reinterpret_steal<py::object>(PyNumber_And(value.ptr(), mask.ptr()));
    if (!low) throw py::error_already_set();
    const unsigned long long bits = PyLong_AsUnsignedLongLong(low.ptr());
    if (bits == static_cast<unsigned long long>(-1) && PyErr_Occurred()) throw py::error_already_set();
    return static_cast<std::uint64_t>(bits);
}

}  // namespace

void bind_simulator(py::module_& m) {
    py::class_<RunResult, std::shared_ptr<RunResult>>(m, "QResult", "The outcome of a CPUQVM run.")
        .def("get_prob_dict", &prob_dict, py::arg("qubits"), R"doc(get_prob_dict(qubits) -> dict[str, float]

Outcome probabilities of the listed qubits, keyed by bit strings written most
significant first (the first listed qubit is the last character), in ascending
key order. Without measurements every outcome is listed, zeros included, with
exact probabilities; with measurements, the frequencies of the outcomes that
occurred over the shots.

Parameters: qubits, a qubit index or a sequence of them (list, tuple, range,
numpy integer array, ...).
Raises TypeError for indices that are not integers, ValueError for a qubit
outside the program, one listed twice, or a table too large for memory (the
size is named).

Example:
    >>> qvm = CPUQVM(); qvm.run(QProg(2) << H(0), 1)
    >>> qvm.result().get_prob_dict([0, 1])
    {'00': 0.4999999999999999, '01': 0.4999999999999999, '10': 0.0, '11': 0.0}
)doc")
        .def("get_prob_list", &prob_list, py::arg("qubits"), R"doc(get_prob_list(qubits) -> list[float]

The 2^k outcome probabilities of the k listed qubits, indexed by the outcome's
value with the first listed qubit as bit 0.

Raises TypeError for indices that are not integers, ValueError for a qubit
outside the program, one listed twice, or a list too large for memory.

Example:
    >>> qvm = CPUQVM(); qvm.run(QProg(2) << H(0), 1)
    >>> qvm.result().get_prob_list([0])
    [0.4999999999999999, 0.4999999999999999]
)doc")
        .def("get_counts", &counts, R"doc(get_counts() -> dict[str, int]

Shots per outcome of the measured classical bits, one character per measured
bit, highest classical bit first, only outcomes that occurred, ascending keys.
Raises ValueError for a program without measurements.
)doc");

    py::class_<QuantumMachine>(m, "CPUQVM", R"doc(CPUQVM(seed=None): the state-vector simulator.

run(prog, shots) simulates a QProg (shots are drawn only when it measures);
result() returns its QResult. Without a seed, shots come from the process-wide
generator, which velmora3.core.seed(s) makes reproducible.

Example:
    >>> qvm = CPUQVM()
    >>> qvm.run(QProg(1) << H(0), 1)
    >>> qvm.result().get_prob_dict([0])
    {'0': 0.4999999999999999, '1': 0.4999999999999999}
)doc")
        .def(py::init([](py::handle seed) { return QuantumMachine(to_seed(seed)); }), py::arg("seed") = py::none())
        .def("run", &QuantumMachine::run, py::arg("prog"), py::arg("shots") = 1,
             "run(prog, shots=1) -> None\n\nSimulates prog. A program with measurements needs shots >= 1.\n"
             "Raises TypeError for shots that is not an integer, ValueError for a negative count or one above "
             "2**53, or for a state too large for memory.\n\nExample:\n"
             "    >>> CPUQVM(seed=1).run(QProg(1) << H(0) << measure(0, 0), 1000)")
        .def("result", &QuantumMachine::result, "result() -> QResult: the outcome of the last run.");

    refuse_uninitialised<RunResult>("QResult");
    refuse_uninitialised<QuantumMachine>("CPUQVM");

    m.def(
        "seed",
        [](py::handle s) {
            const auto seed = to_seed(s);
            seed_global_random(seed ? *seed : entropy_seed());
        },
        py::arg("seed"),
        "seed(s) -> None\n\nReseeds the process-wide generator that unseeded CPUQVMs draw shots from; "
        "the same integer s gives the same shots again, None reseeds from the operating system.\n"
        "Raises TypeError for a seed that is not an integer or None.\n\nExample:\n"
        "    >>> seed(7)");
}

}  // namespace velmora::bind
