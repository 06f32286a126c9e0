#include "velmora/circuit.hpp"

#include <algorithm>
#include <string>

#include "gate_op.hpp"
#include "velmora/memory.hpp"

namespace velmora {

void Circuit::append(const Circuit& other) {
    if (&other == this) {   // c << c doubles the circuit
        const size_t n = gates_.size();
        gates_.reserve(2 * n);
        for (size_t k = 0; k < n; ++k) gates_.push_back(gates_[k]);
        return;
    }
    gates_.insert(gates_.end(), other.gates_.begin(), other.gates_.end());
}

Circuit Circuit::dagger() const {
    Circuit out;
    out.gates_.reserve(gates_.size());
    for (auto it = gates_.rbegin(); it != gates_.rend(); ++it) out.gates_.push_back(it->dagger());
    return out;
}

Circuit Circuit::controlled(std::span<const Qubit> extra) const {
    double bytes = 0.0;
    for (const Gate& g : gates_) bytes += sizeof(Gate) + sizeof(Qubit) * static_cast<double>(g.controls().size() + extra.size());
    check_fits(bytes, "a controlled copy of " + std::to_string(gates_.size()) + " gates with " +
                          std::to_string(extra.size()) + " more controls each");
    Circuit out;
    out.gates_.reserve(gates_.size());
    for (const Gate& g : gates_) out.gates_.push_back(g.controlled(extra));
    return out;
}

Qubit Circuit::width() const {
    Qubit w = 0;
    for (const Gate& g : gates_) w = std::max(w, g.max_qubit() + 1);
    return w;
}

double run_memory_bytes(double gates) {
    // The builder's list of gates may hold twice its gates while it grows.
    return gates * (3.0 * sizeof(Gate) + sizeof(GateOp));
}

double run_memory_bytes(const Circuit& circuit, double copies) {
    // A list of controls is a heap block of its qubits behind the
    // allocator's header, rounded up to 16 bytes.
    double control_lists = 0.0;
    for (const Gate& g : circuit.gates())
        if (!g.controls().empty())
            control_lists += 16.0 * static_cast<double>((g.controls().size() * sizeof(Qubit) + 15) / 16 + 1);
    return run_memory_bytes(copies * static_cast<double>(circuit.size())) + 2.0 * copies * control_lists;
}

}  // namespace velmora
