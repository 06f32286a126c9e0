#include "feature_map.hpp"

#include <limits>
#include <numbers>
#include <string>

#include "convert.hpp"
#include "framework_gates.hpp"
#include "host/without_gil.hpp"
#include "python_ops.hpp"
#include "velmora/program.hpp"
#include "velmora/simulator.hpp"

namespace velmora_alg::halvix {

namespace {

using velmora::GateKind;

constexpr double pi = std::numbers::pi;   // numpy's pi, the same double

// v[i] for a qubit or feature index, far below PY_SSIZE_T_MAX.
py::object item_of(py::handle v, std::uint64_t i) { return item(v, static_cast<Py_ssize_t>(i)); }

// Appends the gates of the feature map to one circuit, each built as the
// Python expression that describes it would build it: operands evaluated left
// to right, then the factory's conversions (qubits first, then angles).
class Builder {
public:
    Builder(velmora::Circuit& circuit, const QubitSource& q, std::uint64_t n)
        : circuit_(circuit), q_(q), n_(n), pi_(pi) {}

    // U2(q[i], 0, np.pi)
    void hadamard(std::uint64_t i) {
        const py::object qi = q_.item(i);
        circuit_.append(framework_gate(GateKind::U2, {qi}, {0.0, pi}));
    }

    // U1(q[i], factor * v[i])
    void feature_phase(std::uint64_t i, py::handle v, const py::float_& factor) {
        const py::object qi = q_.item(i);
        const py::object vi = item_of(v, i);
        const py::object angle = checked(PyNumber_Multiply(factor.ptr(), vi.ptr()));
        circuit_.append(framework_gate(GateKind::U1, {qi}, {angle}));
    }

    // CNOT(q[0], q[1])
    void cnot() {
        const py::object q0 = q_.item(0);
        const py::object q1 = q_.item(1);
        circuit_.append(framework_gate(GateKind::CNOT, {q0, q1}));
    }

    // U1(q[1], factor * (np.pi - v[0]) * (np.pi - v[1])), the product taken
    // left to right; the factor is 2.0 for the first sample, -2.0 for the second.
    void pair_phase(py::handle v, bool second_sample) {
        const py::float_& factor = second_sample ? minus_two_ : plus_two_;
        const py::object q1 = q_.item(1);
        const py::object v0 = item_of(v, 0);
        const py::object left = checked(PyNumber_Subtract(pi_.ptr(), v0.ptr()));
        const py::object scaled = checked(PyNumber_Multiply(factor.ptr(), left.ptr()));
        const py::object v1 = item_of(v, 1);
        const py::object right = checked(PyNumber_Subtract(pi_.ptr(), v1.ptr()));
        const py::object angle = checked(PyNumber_Multiply(scaled.ptr(), right.ptr()));
        circuit_.append(framework_gate(GateKind::U1, {q1}, {angle}));
    }

    // for i in range(n): U2(q[i], 0, np.pi), U1(q[i], 2.0 * x[i])
    void forward_layer(py::handle x) {
        for (std::uint64_t i = 0; i < n_; ++i) {
            check_size(i);
            hadamard(i);
            feature_phase(i, x, plus_two_);
        }
    }

    // for i in range(n): U1(q[i], -2.0 * y[i]), U2(q[i], 0, np.pi)
    void inverse_layer(py::handle y) {
        for (std::uint64_t i = 0; i < n_; ++i) {
            check_size(i);
            feature_phase(i, y, minus_two_);
            hadamard(i);
        }
    }

private:
    static void check_size(std::uint64_t i) {
        if (i >= max_feature_qubits)
            throw py::value_error("a feature map over more than " + std::to_string(max_feature_qubits) +
                                  " qubits is too large to build");
    }

    velmora::Circuit& circuit_;
    const QubitSource& q_;
    std::uint64_t n_;
    const py::float_ pi_;
    const py::float_ plus_two_{2.0};
    const py::float_ minus_two_{-2.0};
};

void append_both_halves(velmora::Circuit& circuit, const QubitSource& q, std::uint64_t n, py::handle x,
                        py::handle y) {
    append_forward_half(circuit, q, n, x);
    append_inverse_half(circuit, q, n, y);
}

}  // namespace

QubitSource QubitSource::of_sequence(py::handle qlist) {
    QubitSource source;
    source.sequence_ = py::reinterpret_borrow<py::object>(qlist);
    return source;
}

QubitSource QubitSource::of_program(velmora::Qubit n_qubits) {
    QubitSource source;
    source.n_qubits_ = n_qubits;
    return source;
}

py::object QubitSource::item(std::uint64_t i) const {
    if (sequence_) return item_of(sequence_, i);
    if (i >= n_qubits_) throw py::index_error("list index out of range");
    return checked(PyLong_FromUnsignedLongLong(i));
}

std::uint64_t loop_count(py::handle n_qbits) {
    const py::object index = checked(PyNumber_Index(n_qbits.ptr()));
    int overflow = 0;
    const long long value = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
    if (overflow > 0) return std::numeric_limits<std::uint64_t>::max();
    if (overflow < 0 || value < 0) return 0;
    return static_cast<std::uint64_t>(value);
}

void append_forward_half(velmora::Circuit& circuit, const QubitSource& q, std::uint64_t n, py::handle x) {
    Builder b(circuit, q, n);
    b.forward_layer(x);
    b.cnot();
    b.pair_phase(x, false);
    b.cnot();
    b.forward_layer(x);
    b.cnot();
    b.pair_phase(x, false);
}

void append_inverse_half(velmora::Circuit& circuit, const QubitSource& q, std::uint64_t n, py::handle y) {
    Builder b(circuit, q, n);
    b.pair_phase(y, true);
    b.cnot();
    b.inverse_layer(y);
    b.cnot();
    b.pair_phase(y, true);
    b.cnot();
    b.inverse_layer(y);
}

velmora::Circuit build_kernel_circuit(py::handle qlist, py::handle n_qbits, py::handle weights_x,
                                      py::handle weights_y) {
    const QubitSource q = QubitSource::of_sequence(qlist);
    const std::uint64_t n = loop_count(n_qbits);
    velmora::Circuit circuit;
    append_both_halves(circuit, q, n, weights_x, weights_y);
    return circuit;
}

py::dict run_kernel_circuit(py::handle n_qbits, py::handle weights_x, py::handle weights_y) {
    // QProg(n_qbits) converts the count as the framework does; its qubits()
    // are 0 .. n-1, read here without making the list.
    const velmora::Qubit n = velmora::bind::to_qubit(n_qbits, "number of qubits");
    const QubitSource q = QubitSource::of_program(n);
    velmora::Circuit circuit;
    append_both_halves(circuit, q, n, weights_x, weights_y);

    velmora::Program program(n);
    program.append(circuit);
    for (velmora::Qubit k = 0; k < n; ++k) program.append(velmora::Measurement{k, k});

    velmora::Simulator simulator;   // shots from the framework's process-wide generator
    velmora::RunResult result;
    if (n <= 10) {
        result = simulator.run(program, kernel_shots);
    } else {
        // The program is this call's own: other threads may run meanwhile.
        result = velmora::host::without_gil([&] { return simulator.run(program, kernel_shots); });
    }
    py::dict counts;
    for (const auto& [key, count] : result.counts()) counts[py::str(key)] = py::int_(count);
    return counts;
}

}  // namespace velmora_alg::halvix
