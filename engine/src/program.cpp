/*
 * Builds a list of gates and a list of measurements, optionally bounded by a qubit count fixed at
 * construction. Each append validates its whole input before storing any of it, so a refused one
 * leaves the program as it was. The lists can be kept apart because a gate on an already measured
 * qubit is refused; gates on other qubits may still follow a measurement.
 */
#include "velmora/program.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace velmora {

Program::Program(Qubit n_qubits) : declared_(n_qubits) {
    if (n_qubits > max_qubit_index) throw std::invalid_argument("too many qubits for a program");
}

void Program::check_in_range(Qubit q) const {
    if (declared_ && q >= *declared_)
        throw std::invalid_argument("qubit " + std::to_string(q) + " is outside this program's " +
                                    std::to_string(*declared_) + " qubits");
}

void Program::check_not_measured(const Gate& gate) const {
    for (const Measurement& m : measurements_)
        if (gate.touches(m.qubit))
            throw std::invalid_argument("gate " + std::string(gate.name()) + " acts on qubit " +
                                        std::to_string(m.qubit) +
                                        " after it was measured; measurements must come last");
}

void Program::append(const Gate& gate) {
    check_in_range(gate.max_qubit());
    check_not_measured(gate);
    circuit_.append(gate);
}

void Program::append(const Circuit& circuit) {
    for (const Gate& g : circuit.gates()) {
        check_in_range(g.max_qubit());
        check_not_measured(g);
    }
    circuit_.append(circuit);
}

void Program::check_measurement(const Measurement& m) const {
    check_qubit_index(m.qubit);
    check_qubit_index(m.cbit);
    check_in_range(m.qubit);
}

void Program::append(const Measurement& m) {
    check_measurement(m);
    measurements_.push_back(m);
}

void Program::append(std::span<const Measurement> ms) {
    for (const Measurement& m : ms) check_measurement(m);
    measurements_.insert(measurements_.end(), ms.begin(), ms.end());
}

void Program::append(const Program& other) {
    // Appending a program to itself would insert from the vector being grown, so it goes through a
    // copy, whose different address ends the recursion.
    if (&other == this) {
        const Program copy = other;
        append(copy);
        return;
    }
    // Everything is checked before anything is appended: a program refused
    // half-way would otherwise keep its first half.
    for (const Gate& g : other.circuit_.gates()) {
        check_in_range(g.max_qubit());
        check_not_measured(g);
    }
    for (const Measurement& m : other.measurements_) check_measurement(m);
    circuit_.append(other.circuit_);
    measurements_.insert(measurements_.end(), other.measurements_.begin(), other.measurements_.end());
}

// Classical bits do not count towards the width. Without a declared count, measuring qubit 4 makes
// it at least 5.
Qubit Program::width() const {
    Qubit w = declared_.value_or(0);
    w = std::max(w, circuit_.width());
    for (const Measurement& m : measurements_) w = std::max(w, m.qubit + 1);
    return w;
}

}  // namespace velmora
