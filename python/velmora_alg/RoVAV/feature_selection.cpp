/*
 * Builds the weight-preserving circuit, simulates it exactly and turns the outcome probabilities
 * into a loss or a ranked choice. selection_loss calls selection_distribution, which calls
 * selection_circuit and runs the result on a state vector; select_key works separately on a
 * finished dictionary. The loss is computed in plain doubles when the coefficients are real and of
 * the right shape, and with numpy operators otherwise. The Python object holds the shared state:
 * qb_num, select_num, linear and quadratic are read from it, and l1 and l2 are appended to.
 */
#include "feature_selection.hpp"

#include <pybind11/numpy.h>

#include <string>
#include <vector>

#include "convert.hpp"
#include "error_text.hpp"
#include "finite_checks.hpp"
#include "framework_gates.hpp"
#include "host/without_gil.hpp"
#include "outcome_parsers.hpp"
#include "python_ops.hpp"
#include "velmora/state_vector.hpp"

namespace velmora_alg::brennik {

namespace {

using velmora::Qubit;

// More blocks than this (an ansatz of some gigabytes) are refused.
constexpr unsigned long long max_blocks = 1ull << 24;

// Accepts whatever Python allows as an index, so a float raises TypeError. Values beyond 64 bits
// are clamped to the nearest limit instead of raising: 10**30 becomes LLONG_MAX, and the caller's
// own bound check or list access then reports the problem.
long long as_count(py::handle value) {
    const py::object index = checked(PyNumber_Index(value.ptr()));
    int overflow = 0;
    const long long n = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
    // -1 is also a legal value, so only a pending Python error marks a failure.
    if (n == -1 && PyErr_Occurred()) throw py::error_already_set();
    return overflow > 0 ? LLONG_MAX : (overflow < 0 ? LLONG_MIN : n);
}

// Mixes 01 and 10 on the pair (p, q) and leaves 00 and 11 as they are. The first CNOT, controlled
// by q, turns 01 into 11; the rotation, controlled by p, then mixes 10 with 11; the second CNOT
// turns 11 back into 01. A pair at 11 becomes 01 first, so the rotation skips it and it returns to
// 11.
void append_block(velmora::Circuit& circuit, py::handle qbs, py::ssize_t p, py::ssize_t q, py::handle theta) {
    const py::object first = item(qbs, p), second = item(qbs, q);
    const velmora::Gate cnot = framework_gate(velmora::GateKind::CNOT, {second, first});
    circuit.append(cnot);
    circuit.append(controlled_ry(first, second, theta));
    circuit.append(cnot);
}

// Key of basis state k over n qubits: qubit 0 is the last character.
std::string key_of(size_t k, Qubit n) {
    // For n = 3, k = 1 gives 001 and k = 6 gives 110. The fixed width makes text order equal to
    // numeric order.
    std::string key(n, '0');
    for (Qubit q = 0; q < n; ++q)
        if (k >> q & 1) key[n - 1 - q] = '1';
    return key;
}

// The problem as real numbers, when it is one: u of length n and Q of n x n.
struct RealProblem {
    // q is stored row by row, so Q[i][j] is q[i * n + j].
    std::vector<double> u, q;
};

// An empty result is no error: it sends the caller to the numpy route, which handles other types
// or raises numpy's own message.
std::optional<RealProblem> real_problem(const py::module_& np, py::handle linear, py::handle quadratic, size_t n) {
    using Array = py::array_t<double, py::array::c_style | py::array::forcecast>;
    const py::object dtype = np.attr("asarray")(linear).attr("dtype");
    const py::object qtype = np.attr("asarray")(quadratic).attr("dtype");
    // The types are checked before the conversion because forcecast would turn object or complex
    // data into doubles and lose exactness or the imaginary part.
    for (const py::object& t : {dtype, qtype})
        if (!py::cast<bool>(np.attr("issubdtype")(t, np.attr("integer"))) &&
            !py::cast<bool>(np.attr("issubdtype")(t, np.attr("floating"))) &&
            !py::cast<bool>(np.attr("issubdtype")(t, np.attr("bool_"))))
            return std::nullopt;
    const Array u = Array::ensure(linear), q = Array::ensure(quadratic);
    if (!u || !q) {
        PyErr_Clear();
        return std::nullopt;
    }
    // The dimension tests come first, since asking a one-dimensional array for shape(1) throws.
    if (u.ndim() != 1 || q.ndim() != 2 || static_cast<size_t>(u.shape(0)) != n ||
        static_cast<size_t>(q.shape(0)) != n || static_cast<size_t>(q.shape(1)) != n)
        return std::nullopt;
    return RealProblem{std::vector<double>(u.data(), u.data() + n), std::vector<double>(q.data(), q.data() + n * n)};
}

// The loss over numbers: bit j of the key (character j) is x_j.
std::pair<double, double> expected_terms(const RealProblem& problem, const py::dict& distribution, size_t n) {
    // Sums p * (-u . x) and p * (x^T Q x) over the outcomes. For u = (1, 2), Q the identity and
    // the key 01 with p = 1, x is (0, 1) and the result is (-2, 1). Each key must have at least n
    // characters, because text is indexed up to n - 1.
    double loss1 = 0.0, loss2 = 0.0;
    std::vector<double> x(n);
    for (auto [key, value] : distribution) {
        const std::string text = py::cast<std::string>(key);
        for (size_t j = 0; j < n; ++j) x[j] = text[j] == '1' ? 1.0 : 0.0;
        const double p = py::cast<double>(value);
        double linear = 0.0, quadratic = 0.0;
        for (size_t j = 0; j < n; ++j) {
            linear += -x[j] * problem.u[j];
            double row = 0.0;
            for (size_t i = 0; i < n; ++i) row += x[i] * problem.q[i * n + j];
            quadratic += row * x[j];
        }
        loss1 = linear * p + loss1;
        loss2 = quadratic * p + loss2;
    }
    return {loss1, loss2};
}

// The same expectation with numpy's operators on whatever the caller stored
// (object arrays, exact numbers, lists of the wrong size and their errors).
std::pair<py::object, py::object> expected_terms(const py::module_& np, py::handle linear, py::handle quadratic,
                                                 const py::dict& distribution) {
    // Starting from the integer 0 leaves the result type to the operands, so object coefficients
    // keep their own arithmetic.
    py::object loss1 = py::int_(0), loss2 = py::int_(0);
    const py::object matmul = np.attr("matmul");
    for (auto [key, value] : distribution) {
        py::list bits;
        for (char ch : py::cast<std::string>(key)) bits.append(ch - '0');
        const py::object x = np.attr("array")(bits);
        const py::object minus_x = checked(PyNumber_Negative(x.ptr()));
        const py::object value_object = py::reinterpret_borrow<py::object>(value);
        loss1 = matmul(minus_x, linear) * value_object + loss1;
        loss2 = matmul(matmul(x, quadratic), x) * value_object + loss2;
    }
    return {loss1, loss2};
}

}  // namespace

velmora::Gate controlled_ry(py::handle qubits1, py::handle qubits2, py::handle theta) {
    const velmora::Gate ry = framework_gate(velmora::GateKind::RY, {qubits2}, {finite_angle(theta, "theta")});
    return ry.controlled(framework_controls(qubits1));
}

velmora::Circuit selection_circuit(py::handle qbs, py::handle para, py::handle select_num) {
    const auto n = static_cast<py::ssize_t>(length(qbs));
    const long long ones = as_count(select_num);
    // n = 0 is handled apart so that n - 1 cannot wrap to a huge unsigned number. The limit admits
    // up to 5793 qubits, which need 16773632 blocks. It is tested before a gate is built or an
    // angle read.
    const unsigned long long blocks = static_cast<unsigned long long>(n / 2) * static_cast<unsigned long long>(n > 0 ? n - 1 : 0);
    if (blocks > max_blocks)
        (ErrorText() << "a selection circuit over " << static_cast<long long>(n) << " qubits has too many gates to build")
            .raise(PyExc_MemoryError);
    velmora::Circuit circuit;
    // X on the first select_num qubits; past the list's end, its IndexError.
    for (long long i = 0; i < ones; ++i) circuit.append(framework_gate(velmora::GateKind::X, {item(qbs, i)}));
    // Runs on across the layers and is raised before each read, so the first block takes para[0].
    // Surplus angles are ignored.
    py::ssize_t counter = -1;
    // Each layer has n - 1 blocks: for n = 5 the pairs (0,1), (2,3) and then (1,2), (3,4). With n
    // below 2 there are none.
    for (py::ssize_t layer = 0; layer < n / 2; ++layer) {
        for (py::ssize_t t = 0; t < n - 1; t += 2) append_block(circuit, qbs, t, t + 1, item(para, ++counter));
        for (py::ssize_t t = 0; t < n - 2; t += 2) append_block(circuit, qbs, t + 1, t + 2, item(para, ++counter));
    }
    return circuit;
}

py::dict selection_distribution(py::handle self, py::handle para) {
    const long long width = as_count(self.attr("qb_num"));
    if (width < 0) throw py::value_error("qb_num must be non-negative, got " + std::to_string(width));
    // The width is clamped before the cast so that a huge qb_num cannot wrap to a small qubit
    // count and pass the size check.
    velmora::check_state_fits(static_cast<Qubit>(std::min<long long>(width, velmora::max_qubit_index)));
    const Qubit n = static_cast<Qubit>(width);
    py::list qubits;
    for (Qubit q = 0; q < n; ++q) qubits.append(py::int_(q));
    const velmora::Circuit circuit = selection_circuit(qubits, para, self.attr("select_num"));
    velmora::StateVector state(n);
    // The lambda touches only C++ objects, which is required while the interpreter lock may be
    // released. All reads of Python values happen earlier, while the circuit is built.
    velmora::host::without_gil_if(velmora::host::long_engine_work(n, circuit.size()), [&] { state.apply(circuit); });
    const std::vector<double> probs = state.probabilities();
    py::dict outcome;
    for (size_t k = 0; k < probs.size(); ++k) outcome[py::str(key_of(k, n))] = py::float_(probs[k]);
    return parse_result_dict(outcome, qubits, py::int_(-1));
}

py::object selection_loss(const py::module_& np, py::handle self, py::handle para) {
    const py::dict distribution = selection_distribution(self, para);
    const py::object linear = self.attr("linear"), quadratic = self.attr("quadratic");
    require_finite_array(linear, "linear");
    require_finite_array(quadratic, "quadratic");
    const size_t n = static_cast<size_t>(as_count(self.attr("qb_num")));
    py::object loss1 = py::int_(0), loss2 = py::int_(0);
    if (const auto problem = real_problem(np, linear, quadratic, n)) {
        const auto [l1, l2] = expected_terms(*problem, distribution, n);
        // Testing the difference is enough: an infinite term makes it infinite, and two infinities
        // of the same sign make it NaN.
        require_finite_result(l2 - l1, "the loss");
        // Wrapped as numpy scalars, so callers do not get plain floats from this route.
        loss1 = np.attr("float64")(l1);
        loss2 = np.attr("float64")(l2);
    } else {
        std::tie(loss1, loss2) = expected_terms(np, linear, quadratic, distribution);
        require_finite_result(subtract(loss2, loss1), "the loss");
    }
    // Both appends come after the checks, so a refused loss leaves l1 and l2 unchanged.
    self.attr("l1").attr("append")(loss1);
    self.attr("l2").attr("append")(loss2);
    return loss2 - loss1;
}

py::tuple select_key(py::handle self, py::handle dit) {
    const py::object select_num = self.attr("select_num");
    py::dict admissible;
    for (const py::handle entry : py::iter(dit.attr("items")())) {
        const py::object key = entry[py::int_(0)], value = entry[py::int_(1)];
        // Python equality is used, so select_num may be any object that equals the integer count.
        if (key.attr("count")("1").equal(select_num)) admissible[key] = value;
    }
    const py::module_ builtins = py::module_::import("builtins");
    const py::object by_value = py::module_::import("operator").attr("itemgetter")(1);
    // Python's sort stays stable with reverse=True, so equal probabilities keep the order of the
    // input.
    const py::list ranked = builtins.attr("sorted")(admissible.attr("items")(), py::arg("key") = by_value,
                                                    py::arg("reverse") = true);
    py::dict top;
    for (py::ssize_t i = 0; i < std::min<py::ssize_t>(10, static_cast<py::ssize_t>(ranked.size())); ++i) {
        const py::tuple entry = ranked[i];
        top[entry[0]] = builtins.attr("round")(entry[1], 3);
    }
    if (top.empty()) {
        PyErr_SetNone(PyExc_StopIteration);
        throw py::error_already_set();
    }
    // Dictionaries keep insertion order, so the first entry is the most probable key.
    const py::object first = py::reinterpret_borrow<py::object>(top.begin()->first);
    return py::make_tuple(first, top);
}

}  // namespace velmora_alg::brennik
