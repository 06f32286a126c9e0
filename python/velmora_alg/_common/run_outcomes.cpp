/*
 * Turns an engine run's outcomes and a qubit count into a Python dict and list.
 */
#include "run_outcomes.hpp"

#include <string>

namespace velmora_alg {

py::dict probability_dict(const velmora::RunResult& result, std::span<const velmora::Qubit> qubits) {
    py::dict out;
    std::string key(qubits.size(), '0');
    const size_t k = key.size();
    for (const auto& [value, p] : result.prob_entries(qubits)) {
        // Rewrites every character, so one buffer serves all keys: value 6 over three qubits gives
        // "110".
        for (size_t j = 0; j < k; ++j) key[k - 1 - j] = ((value >> j) & 1) ? '1' : '0';
        out[py::str(key)] = py::float_(p);
    }
    return out;
}

py::list qubit_index_list(velmora::Qubit n) {
    py::list out(n);
    // PyList_SET_ITEM steals the reference, hence release().
    for (velmora::Qubit q = 0; q < n; ++q) PyList_SET_ITEM(out.ptr(), q, py::int_(q).release().ptr());
    return out;
}

}  // namespace velmora_alg
