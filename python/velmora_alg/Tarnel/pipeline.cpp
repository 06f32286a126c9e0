#include "pipeline.hpp"

#include <pybind11/numpy.h>

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "argument_sources.hpp"
#include "finite_checks.hpp"
#include "gate_lists.hpp"
#include "preprocessing.hpp"
#include "python_ops.hpp"
#include "velmora/program.hpp"
#include "velmora/simulator.hpp"

namespace velmora_alg::tarnel {

namespace {

constexpr velmora::Qubit two_feature_qubits = 5;  // flag, register (2), data, one unused
constexpr std::int64_t preliminary_shots = 1000;
constexpr std::int64_t shots = 8192;

[[noreturn]] void refuse_feature_count(py::handle n) {
    const std::string text = "tarnel reads out a principal direction for two features only; sample_A has " +
                             std::string(py::str(n)) + " features";
    throw py::value_error(text);
}

// The probability as "%.4f" prints it, read back: the read-out works on
// four decimals. Locale-independent, correctly rounded like the interpreter.
double four_decimals(double p) {
    std::array<char, 64> text{};
    const auto printed = std::to_chars(text.data(), text.data() + text.size(), p, std::chars_format::fixed, 4);
    double value = 0.0;
    std::from_chars(text.data(), printed.ptr, value);
    return value;
}

// The run of the assembled program: the preliminary identity run, then the
// five qubits measured into their own classical bits over 8192 shots.
velmora::RunResult sample_flag_circuit(const FixedArguments& args) {
    velmora::Simulator simulator;
    velmora::Program preliminary;
    preliminary.append(args.gate(velmora::GateKind::I, {0}, {}));
    simulator.run(preliminary, preliminary_shots);

    velmora::Circuit cir = phase_estimation_circuit(args);
    cir.append(transition_circuit(args));
    cir.append(flag_circuit(args));
    cir.append(transition_reverse_circuit(args));
    cir.append(phase_estimation_reverse_circuit(args));
    velmora::Program prog;
    prog.append(cir);
    for (velmora::Qubit q = 0; q < two_feature_qubits; ++q) prog.append(velmora::Measurement{q, q});
    return simulator.run(prog, shots);
}

// The probabilities, to four decimals, of the outcomes drawn with the flag
// (qubit 0) set, in ascending outcome order.
std::vector<double> flagged_probabilities(const velmora::RunResult& result) {
    std::array<velmora::Qubit, two_feature_qubits> qubits{};
    for (velmora::Qubit q = 0; q < two_feature_qubits; ++q) qubits[q] = q;
    std::vector<double> a;
    for (const auto& [outcome, p] : result.prob_entries(qubits))
        if (outcome & 1) a.push_back(four_decimals(p));
    return a;
}

// norm_x projected onto the direction whose components are the fourth roots
// of the first and the last flagged share.
py::object project(const py::module_& np, py::handle norm_x, const std::vector<double>& a) {
    py::list a_list;
    for (double v : a) a_list.append(v);
    const double sum_A = np.attr("sum")(np.attr("array")(a_list)).cast<double>();
    if (a.empty()) throw py::index_error("list index out of range");
    py::array_t<double> vector_tarnel({py::ssize_t{1}, py::ssize_t{2}});
    vector_tarnel.mutable_at(0, 0) = std::sqrt(std::sqrt(a.front() / sum_A));
    vector_tarnel.mutable_at(0, 1) = std::sqrt(std::sqrt(a.back() / sum_A));
    return np.attr("dot")(norm_x, py::getattr(vector_tarnel, "T"));
}

}  // namespace

py::object principal_components(py::handle sample_A, py::handle k) {
    const py::module_ np = py::module_::import("numpy");
    const CentredData centred = centre(sample_A);
    const py::object& A = centred.covariance_matrix;
    const auto features = [&A] { return item(py::getattr(A, "shape"), 0); };
    // The circuits hold no read-out for four features: refused before any work.
    if (compare_bool(features(), py::int_(4), Py_EQ)) refuse_feature_count(features());

    // NaN or an infinity in the data, or finite data whose scatter leaves the
    // doubles, would reach the eigen-decomposition as such.
    require_finite_array(sample_A, "sample_A");
    require_finite_result(A, "the scatter matrix of sample_A");
    const py::object lambda_A = item(np.attr("linalg").attr("eig")(A), 0);
    // One row of 2^n elements: numpy refuses every n but 2 and 4 here.
    const py::object n = features();
    const py::object row_length = checked(PyNumber_Power(py::int_(2).ptr(), n.ptr(), Py_None));
    const py::object A1 = item(np.attr("reshape")(A, py::make_tuple(1, row_length)), 0);
    // The unit vector of A's entries, as the amplitude encoding would take
    // it; the circuits below do not depend on it.
    const py::object squares = checked(PyNumber_Power(A1.ptr(), py::int_(2).ptr(), Py_None));
    const py::object inverse = checked(PyNumber_TrueDivide(py::int_(1).ptr(), np.attr("sum")(squares).ptr()));
    const py::object state_vector = checked(PyNumber_Multiply(A1.ptr(), np.attr("sqrt")(inverse).ptr()));
    static_cast<void>(state_vector);
    if (!compare_bool(features(), py::int_(2), Py_EQ)) refuse_feature_count(features());

    bool keep_both = false;
    py::object tao;
    if (compare_bool(k, py::int_(2), Py_EQ)) {
        keep_both = true;
        const py::object smallest = py::module_::import("builtins").attr("min")(lambda_A);
        tao = checked(PyNumber_Subtract(smallest.ptr(), py::int_(1).ptr()));
    } else if (compare_bool(k, py::int_(1), Py_EQ)) {
        tao = checked(PyNumber_TrueDivide(np.attr("sum")(lambda_A).ptr(), py::int_(2).ptr()));
    } else {
        throw py::value_error("The K Error!");
    }

    FixedArguments args{2};
    args.below_min = threshold_below_min(lambda_A, tao);
    args.in_middle = threshold_in_middle(lambda_A, tao);
    const std::vector<double> a = flagged_probabilities(sample_flag_circuit(args));
    // k == 2 keeps both principal directions: the centred data as it is.
    if (keep_both) return centred.norm_x;
    return project(np, centred.norm_x, a);
}

}  // namespace velmora_alg::tarnel
