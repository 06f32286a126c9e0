// Sizes a built circuit may reach. A qubit list is any object with a length
// (a range or a lying __len__ can claim billions), so the builders compare
// what they are about to make with these limits before allocating anything.
#pragma once

#include <cstddef>

namespace velmora_alg {

// Gates in one circuit that a builder makes (a few hundred MiB), and
// positions of a qubit list that a builder walks.
inline constexpr unsigned long long max_built_gates = 1ULL << 22;
inline constexpr unsigned long long max_list_positions = 1ULL << 20;

// ValueError "{what} would hold {count} gates, more than the {max_built_gates}
// a circuit built here may hold".
void require_gate_budget(unsigned long long count, const char* what);

// ValueError "{what} has {count} positions, more than the {max_list_positions}
// a circuit builder walks".
void require_list_length(unsigned long long count, const char* what);

}  // namespace velmora_alg
