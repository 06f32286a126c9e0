// A circuit: a flat list of gates. Appending a circuit copies its gates, so a
// circuit never holds another one.
#pragma once

#include <vector>

#include "velmora/gate.hpp"

namespace velmora {

class Circuit {
public:
    Circuit() = default;
    virtual ~Circuit() = default;
    Circuit(const Circuit&) = default;
    Circuit& operator=(const Circuit&) = default;
    Circuit(Circuit&&) = default;
    Circuit& operator=(Circuit&&) = default;

    void append(const Gate& gate) { gates_.push_back(gate); }
    void append(Gate&& gate) { gates_.push_back(std::move(gate)); }
    void append(const Circuit& other);

    const std::vector<Gate>& gates() const { return gates_; }
    size_t size() const { return gates_.size(); }
    bool empty() const { return gates_.empty(); }

    // The inverse: gates in reverse order, each inverted.
    Circuit dagger() const;

    // A copy in which every gate also needs the listed qubits to be 1.
    Circuit controlled(std::span<const Qubit> extra) const;

    // One more than the highest qubit any gate touches; 0 for an empty circuit.
    Qubit width() const;

private:
    std::vector<Gate> gates_;
};

// The memory, beyond the state, that running `copies` copies of `circuit`
// in a row needs: each gate and its list of controls twice (the circuit a
// builder makes, whose list may hold twice its gates while it grows, and the
// program's copy of it) and the operation a run lowers each gate to. Lets a builder whose size follows a caller's integer
// (iterations, layers) refuse before it builds.
double run_memory_bytes(const Circuit& circuit, double copies);

// The same for `gates` gates without extra controls.
double run_memory_bytes(double gates);

}  // namespace velmora
