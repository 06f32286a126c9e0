// A gate: one of the framework's gate kinds on named qubits, with its angles
// and the extra control qubits that control() added.
#pragma once

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "velmora/types.hpp"

namespace velmora {

enum class GateKind : std::uint8_t {
    I, H, X, Y, Z, RX, RY, RZ, U1, U2, U3, CNOT, CZ, CR, SWAP, TOFFOLI
};

struct GateInfo {
    std::string_view name;
    int arity;      // number of qubits the factory takes
    int n_params;   // number of angles the factory takes
};

const GateInfo& gate_info(GateKind kind);

class Gate {
public:
    // Checks that the qubits are distinct and within range; throws
    // std::invalid_argument otherwise. `qubits` and `params` must have the
    // kind's arity and parameter count.
    Gate(GateKind kind, std::span<const Qubit> qubits, std::span<const double> params = {});

    GateKind kind() const { return kind_; }
    std::string_view name() const { return gate_info(kind_).name; }
    int arity() const { return gate_info(kind_).arity; }
    int n_params() const { return gate_info(kind_).n_params; }

    std::span<const Qubit> qubits() const { return {qubits_.data(), static_cast<size_t>(arity())}; }
    std::span<const double> params() const { return {params_.data(), static_cast<size_t>(n_params())}; }
    const std::vector<Qubit>& controls() const { return controls_; }

    // The unitary on qubits(), first listed qubit least significant, without the
    // extra controls: a row-major dim x dim matrix, dim = 2^arity.
    std::vector<Complex> matrix() const;

    // The 2x2 matrix of a single-qubit kind, without allocating.
    std::array<Complex, 4> single_qubit_unitary() const;

    // The inverse gate: the same kind with changed angles where that exists
    // (U2 becomes the equivalent U3), the gate itself where it is self-inverse.
    Gate dagger() const;

    // A copy that acts only when every listed qubit is 1; the new controls come
    // after the ones the gate already has. Throws std::invalid_argument when a
    // control is one of the gate's qubits or listed twice.
    Gate controlled(std::span<const Qubit> extra) const;

    // Highest qubit index the gate touches, controls included.
    Qubit max_qubit() const;

    bool touches(Qubit q) const;

private:
    GateKind kind_;
    std::array<Qubit, 3> qubits_{};
    std::array<double, 3> params_{};
    std::vector<Qubit> controls_;
};

void check_qubit_index(Qubit q);

}  // namespace velmora
