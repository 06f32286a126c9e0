// Engine run results in the forms the framework's QResult gives them to
// Python, for modules that run programs in C++ and hand the outcomes to the
// toolkit's validators.
#pragma once

#include <pybind11/pybind11.h>

#include <span>

#include "velmora/simulator.hpp"

namespace velmora_alg {

namespace py = pybind11;

// QResult.get_prob_dict(qubits): outcome strings (the first listed qubit is
// the last character) to probabilities, in ascending key order; an exact run
// lists every outcome, zeros included.
py::dict probability_dict(const velmora::RunResult& result, std::span<const velmora::Qubit> qubits);

// QProg(n).qubits(): the new list [0, 1, ..., n-1].
py::list qubit_index_list(velmora::Qubit n);

}  // namespace velmora_alg
