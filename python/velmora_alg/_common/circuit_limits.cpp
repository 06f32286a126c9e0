/*
 * Both checks accept a count equal to their limit and raise above it: 4,194,304 gates pass and
 * 4,194,305 do not. A caller's count must not have wrapped around before it arrives here.
 */
#include "circuit_limits.hpp"

#include "error_text.hpp"

namespace velmora_alg {

void require_gate_budget(unsigned long long count, const char* what) {
    if (count <= max_built_gates) return;
    (ErrorText() << what << " would hold " << count << " gates, more than the " << max_built_gates
                 << " a circuit built here may hold")
        .raise(PyExc_ValueError);
}

void require_list_length(unsigned long long count, const char* what) {
    if (count <= max_list_positions) return;
    (ErrorText() << what << " has " << count << " positions, more than the " << max_list_positions
                 << " a circuit builder walks")
        .raise(PyExc_ValueError);
}

}  // namespace velmora_alg
