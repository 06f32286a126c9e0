// Applies a gate sequence to a state too large for the caches by cutting it
// into groups of consecutive gates that together touch few qubits, and running
// each group chunk by chunk: a chunk (the amplitudes that share the values of
// the untouched qubits) is brought into a cache-sized buffer once, all of the
// group's gates run on it there, and it goes back. Memory then sees one read
// and one write of the state per group instead of per gate.
#pragma once

#include <span>

#include "gate_op.hpp"

namespace velmora {

// False for states small enough that apply_ops would only make direct passes.
bool blocking_may_help(Qubit n);

void apply_ops(Complex* state, Qubit n, std::span<const GateOp> ops);

}  // namespace velmora
