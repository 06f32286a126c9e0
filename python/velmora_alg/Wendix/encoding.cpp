#include "encoding.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "convert.hpp"
#include "framework_gates.hpp"
#include "finite_checks.hpp"
#include "memory_budget.hpp"
#include "outcome_parsers.hpp"
#include "python_ops.hpp"
#include "run_outcomes.hpp"
#include "velmora/simulator.hpp"

namespace velmora_alg::wendix {

namespace {

using velmora::Gate;
using velmora::GateKind;
using velmora::Qubit;

constexpr std::int64_t dist_shots = 1000;
constexpr std::array<Qubit, 2> pair_qubits{0, 1};

// RY(q, angle) / RX(q, angle) as the factory makes them: the qubit converted
// first, then the angle.
Gate rotation(GateKind kind, py::handle q, py::handle angle) {
    const Qubit qubit = velmora::bind::to_qubit(q);
    const double theta = finite_angle(angle, "cs");
    return rotation_gate(kind, qubit, theta);
}

Gate hadamard(Qubit q) { return single_qubit_gate(GateKind::H, q); }

void require_gate_memory(double n_gates) { require_memory(n_gates * sizeof(Gate), "an encoding circuit of this many qubits"); }

// The H layer over the elements that iterating qb yields. Normally len(qb)
// of them, already checked against memory; an iterator that yields more is
// checked again each time its count doubles.
void append_hadamard_layer(velmora::Circuit& circuit, py::handle qb, Py_ssize_t n) {
    const py::object iterator = checked(PyObject_GetIter(qb.ptr()));
    double checked_count = static_cast<double>(n);
    double count = 0;
    while (PyObject* next = PyIter_Next(iterator.ptr())) {
        const py::object q = py::reinterpret_steal<py::object>(next);
        if (++count > checked_count) {
            checked_count = 2 * count;
            require_gate_memory(3 * checked_count + 1);
        }
        circuit.append(framework_gate(GateKind::H, {q}));
    }
    if (PyErr_Occurred()) throw py::error_already_set();
}

}  // namespace

SampleAngles read_sample(py::handle sample) {
    const py::object first = item(sample, 0);
    const double a = velmora::bind::to_angle(first);
    const py::object second = item(sample, 1);
    const double b = velmora::bind::to_angle(second);
    return {a, b};
}

velmora::Circuit encoding_circuit(py::handle qb, py::handle cs) {
    velmora::Circuit circuit;
    const auto n = static_cast<Py_ssize_t>(length(qb));
    require_gate_memory(3.0 * static_cast<double>(n) + 1);
    append_hadamard_layer(circuit, qb, n);
    for (Py_ssize_t i = 0; i < n; ++i) {
        const py::object q = item(qb, i), angle = item(cs, i);
        circuit.append(rotation(GateKind::RY, q, angle));
    }
    {
        const py::object a = item(qb, 0), b = item(qb, 1);
        circuit.append(framework_gate(GateKind::CZ, {a, b}));
    }
    for (Py_ssize_t i = 0; i < n; ++i) {
        const py::object q = item(qb, i), angle = item(cs, n - 1 - i);
        circuit.append(rotation(GateKind::RX, q, angle));
    }
    return circuit;
}

namespace {

// The encoding of one sample on qubits 0 and 1, in order.
std::array<Gate, 7> encoding_gates(SampleAngles angles) {
    return {hadamard(0),
            hadamard(1),
            rotation_gate(GateKind::RY, 0, angles.first),
            rotation_gate(GateKind::RY, 1, angles.second),
            Gate(GateKind::CZ, pair_qubits),
            rotation_gate(GateKind::RX, 0, angles.second),
            rotation_gate(GateKind::RX, 1, angles.first)};
}

}  // namespace

velmora::Circuit encoding_circuit(SampleAngles angles) {
    velmora::Circuit circuit;
    for (const Gate& gate : encoding_gates(angles)) circuit.append(gate);
    return circuit;
}

EncodedState encoded_state(SampleAngles angles, velmora::StateVector& work) {
    const auto amplitudes = work.amplitudes();
    std::fill(amplitudes.begin(), amplitudes.end(), velmora::Complex(0.0));
    amplitudes[0] = 1.0;
    // The gates of encoding_circuit(angles), applied one by one: no circuit
    // (and no allocation) per sample.
    for (const Gate& gate : encoding_gates(angles)) work.apply(gate);
    EncodedState state;
    std::copy(amplitudes.begin(), amplitudes.end(), state.begin());
    return state;
}

bool is_finite(const EncodedState& state) {
    return std::all_of(state.begin(), state.end(),
                       [](const velmora::Complex& a) { return std::isfinite(a.real()) && std::isfinite(a.imag()); });
}

double overlap_fidelity(const EncodedState& x, const EncodedState& y) {
    // <y|x> in real arithmetic, so that the result does not depend on how the
    // compiler expands complex products.
    double re = 0.0, im = 0.0;
    for (size_t k = 0; k < x.size(); ++k) {
        const double xr = x[k].real(), xi = x[k].imag(), yr = y[k].real(), yi = y[k].imag();
        re += yr * xr + yi * xi;
        im += yr * xi - yi * xr;
    }
    return re * re + im * im;
}

namespace {

py::object fidelity_of_run(const velmora::Program& program, py::handle qubit_list) {
    velmora::Simulator machine;
    const velmora::RunResult result = machine.run(program, dist_shots);
    const py::dict outcomes = probability_dict(result, pair_qubits);
    const py::dict validated = parse_result_dict(outcomes, qubit_list, py::int_(-1));
    return checked(PyObject_GetItem(validated.ptr(), py::str("00").ptr()));
}

}  // namespace

py::object validated_fidelity(SampleAngles x, SampleAngles y) {
    velmora::Program program(2);
    program.append(encoding_circuit(x));
    program.append(encoding_circuit(y).dagger());
    return fidelity_of_run(program, qubit_index_list(2));
}

py::object validated_fidelity(py::handle prog, py::handle qubit_list) {
    // A copy: the caller's objects cannot change what this run reads.
    const velmora::Program program = prog.cast<const velmora::Program&>();
    return fidelity_of_run(program, qubit_list);
}

}  // namespace velmora_alg::wendix
