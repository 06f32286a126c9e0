// The comparator builders of velmora_alg.Dorvane.Dorvane. Each takes the
// caller's arguments as they came (no type is tested at the call), builds a
// new circuit through the engine and raises Python exceptions; errors of the
// toolkit and of the framework pass through unchanged.
#pragma once

#include <pybind11/pybind11.h>

#include "velmora/circuit.hpp"

namespace velmora_alg::dorvane {

namespace py = pybind11;

velmora::Circuit int_comparator(py::handle value, py::handle q_state, py::handle q_anc_cmp, py::handle function,
                                py::handle reuse);

velmora::Circuit interpolation_comparator(py::handle value, py::handle q_state, py::handle q_anc_cmp,
                                          py::handle function, py::handle reuse);

velmora::Circuit qubit_comparator(py::handle q_state_1, py::handle q_state_2, py::handle q_anc_cmp,
                                  py::handle function);

velmora::Circuit qft_comparator(py::handle value, py::handle q_state, py::handle q_cmp, py::handle function);

velmora::Circuit qft_qubit_comparator(py::handle q_state_1, py::handle q_state_2, py::handle q_cmp,
                                      py::handle function);

// ValueError "{name} must not be empty": a register with no qubits holds no
// number that a chain could compare.
[[noreturn]] void raise_empty_register(const char* name);

}  // namespace velmora_alg::dorvane
