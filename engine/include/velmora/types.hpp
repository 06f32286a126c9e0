// Basic value types of the engine.
#pragma once

#include <complex>
#include <cstdint>

namespace velmora {

using Qubit = std::uint32_t;          // a qubit or classical-bit index
using Index = std::uint64_t;          // a basis-state index
using Complex = std::complex<double>;

// The largest qubit index a gate may name. Keeps 1 << q and index arithmetic
// far from overflow; simulation refuses far smaller widths for memory anyway.
inline constexpr Qubit max_qubit_index = (Qubit{1} << 30) - 1;

}  // namespace velmora
