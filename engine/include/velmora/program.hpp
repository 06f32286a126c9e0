// A program: gates followed by measurements of qubits into classical bits.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "velmora/circuit.hpp"

namespace velmora {

struct Measurement {
    Qubit qubit;
    Qubit cbit;
};

class Program {
public:
    Program() = default;                          // takes any qubit index
    explicit Program(Qubit n_qubits);              // owns qubits 0 .. n-1

    // Each append checks that the gate or measurement stays within the qubits
    // the program owns (when it was given a size) and that no gate acts on a
    // qubit after it was measured (measurements end a program's qubits).
    void append(const Gate& gate);
    void append(const Circuit& circuit);
    void append(const Measurement& m);
    void append(const Program& other);
    // Checks every measurement before appending any: a refused list leaves
    // the program as it was (as every other append does).
    void append(std::span<const Measurement> ms);

    const Circuit& circuit() const { return circuit_; }
    const std::vector<Measurement>& measurements() const { return measurements_; }
    std::optional<Qubit> declared_qubits() const { return declared_; }

    // Number of qubits a simulation of the program needs.
    Qubit width() const;

private:
    void check_in_range(Qubit q) const;
    void check_measurement(const Measurement& m) const;
    void check_not_measured(const Gate& gate) const;

    std::optional<Qubit> declared_;
    Circuit circuit_;
    std::vector<Measurement> measurements_;
};

}  // namespace velmora
