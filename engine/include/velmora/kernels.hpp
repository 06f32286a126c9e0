// State-vector kernels. Each is one pass over the indices it changes; a
// control mask restricts a kernel to the indices whose mask bits are all 1.
// With `parallel` set, a kernel spreads a large pass over the OpenMP team; the
// blocked circuit executor clears it because it already runs one chunk per thread.
#pragma once

#include "velmora/types.hpp"

namespace velmora::kernels {

// Multiplies by `phase` every amplitude whose bits in `mask` are all 1.
void phase_on_mask(Complex* state, Qubit n, Index mask, Complex phase, bool parallel = true);

// Multiplies by d0 / d1 the amplitudes whose `target` bit is 0 / 1 (controls all 1).
void diagonal_single(Complex* state, Qubit n, Qubit target, Index control_mask, Complex d0, Complex d1,
                     bool parallel = true);

// Exchanges the amplitudes of target bit 0 and 1 (controls all 1).
void flip_single(Complex* state, Qubit n, Qubit target, Index control_mask, bool parallel = true);

// Exchanges the amplitudes of |..1..0..> and |..0..1..> on qubits a, b (controls all 1).
void swap_pair(Complex* state, Qubit n, Qubit a, Qubit b, Index control_mask, bool parallel = true);

// Applies the row-major 2x2 matrix m to `target` (controls all 1).
void dense_single(Complex* state, Qubit n, Qubit target, Index control_mask, const Complex m[4],
                  bool parallel = true);

}  // namespace velmora::kernels
