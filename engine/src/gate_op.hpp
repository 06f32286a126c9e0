// A gate lowered to the kernel that applies it: the kernel's kind, its bit
// masks and its coefficients, computed once so that applying the same gate to
// many chunks of a state costs no trigonometry and no allocation.
#pragma once

#include <array>
#include <cstdint>

#include "velmora/gate.hpp"

namespace velmora {

struct GateOp {
    enum class Kind : std::uint8_t { Identity, Dense, Diagonal, Flip, Swap, Phase };

    Kind kind = Kind::Identity;
    Qubit target = 0;           // Dense, Diagonal, Flip: the target; Swap: one end
    Qubit other = 0;            // Swap: the other end
    Index controls = 0;         // qubits that must be 1; for Phase the whole mask
    std::array<Complex, 4> c{}; // Dense: row-major matrix; Diagonal: c[0], c[1]; Phase: c[0]

    // Every qubit the kernel reads or writes, as a mask.
    Index touched() const;
};

GateOp lower(const Gate& gate);

// The same operation with each qubit q renamed to local[q] (used to run an op
// on a gathered chunk of the state).
GateOp relabel(const GateOp& op, const std::array<Qubit, 64>& local);

void apply_op(Complex* state, Qubit n, const GateOp& op, bool parallel);

}  // namespace velmora
