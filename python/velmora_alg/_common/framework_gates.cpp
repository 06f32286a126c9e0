/*
 * Turns a gate kind plus its qubits and angles into an engine gate. Both framework_gate overloads
 * compare the argument counts with the kind's entry in gate_info, convert the qubits, then any
 * angles still held as Python objects, and construct the gate last, so the earliest step that
 * fails decides which error the caller sees. The two helpers at the end skip the counts and
 * conversions and rely on their callers for both.
 */
#include "framework_gates.hpp"

#include <array>
#include <span>
#include <stdexcept>
#include <string>

#include "convert.hpp"

namespace velmora_alg {

velmora::Gate framework_gate(velmora::GateKind kind, std::initializer_list<py::handle> qubits,
                             std::initializer_list<double> angles) {
    const auto& info = velmora::gate_info(kind);
    // Must run before the conversion loop, which fills a three-slot array with no bounds check of
    // its own.
    if (qubits.size() != static_cast<size_t>(info.arity) || angles.size() != static_cast<size_t>(info.n_params))
        throw std::invalid_argument("framework_gate: wrong number of qubits or angles for " + std::string(info.name));
    std::array<velmora::Qubit, 3> converted{};
    size_t k = 0;
    for (py::handle q : qubits) converted[k++] = velmora::bind::to_qubit(q);
    // The span covers qubits.size() slots rather than the whole array, so the zero-filled rest is
    // never taken for qubit 0.
    return velmora::Gate(kind, std::span(converted.data(), qubits.size()), std::span(angles.begin(), angles.size()));
}

velmora::Gate framework_gate(velmora::GateKind kind, std::initializer_list<py::handle> qubits,
                             std::initializer_list<py::handle> angles) {
    const auto& info = velmora::gate_info(kind);
    if (qubits.size() != static_cast<size_t>(info.arity) || angles.size() != static_cast<size_t>(info.n_params))
        throw std::invalid_argument("framework_gate: wrong number of qubits or angles for " + std::string(info.name));
    std::array<velmora::Qubit, 3> converted{};
    std::array<double, 3> values{};
    size_t k = 0;
    for (py::handle q : qubits) converted[k++] = velmora::bind::to_qubit(q);
    k = 0;
    for (py::handle a : angles) values[k++] = velmora::bind::to_angle(a);
    return velmora::Gate(kind, std::span(converted.data(), qubits.size()), std::span(values.data(), angles.size()));
}

std::vector<velmora::Qubit> framework_controls(py::handle q) { return velmora::bind::to_qubits(q); }

velmora::Gate single_qubit_gate(velmora::GateKind kind, velmora::Qubit q) {
    return velmora::Gate(kind, std::span(&q, 1));
}

velmora::Gate rotation_gate(velmora::GateKind kind, velmora::Qubit q, double angle) {
    return velmora::Gate(kind, std::span(&q, 1), std::span(&angle, 1));
}

}  // namespace velmora_alg
