// Gates made from the caller's Python objects exactly as the framework's
// factories (velmora3.core.X, CNOT, RY, ...) and its control() make them, so
// that a module that builds circuits in C++ refuses the same indices with the
// same errors as a caller who used the factories.
#pragma once

#include <pybind11/pybind11.h>

#include <initializer_list>
#include <vector>

#include "velmora/gate.hpp"

namespace velmora_alg {

namespace py = pybind11;

// kind(qubits..., angles...): each qubit converted in argument order
// (TypeError for a non-integer, ValueError for a negative or too large
// index), then the engine's own test (ValueError for repeated qubits).
// Throws std::invalid_argument when the counts do not fit the kind.
velmora::Gate framework_gate(velmora::GateKind kind, std::initializer_list<py::handle> qubits,
                             std::initializer_list<double> angles = {});

// The same with the angles still the caller's Python objects, converted as
// the factory converts them: after the qubits (TypeError for an angle that is
// not a real number, whatever converting it raises otherwise).
velmora::Gate framework_gate(velmora::GateKind kind, std::initializer_list<py::handle> qubits,
                             std::initializer_list<py::handle> angles);

// kind on qubit q, for a gate without angles (H, X, Z, ...) or with one
// (RX, RY, RZ, U1), from indices and angles already checked.
velmora::Gate single_qubit_gate(velmora::GateKind kind, velmora::Qubit q);
velmora::Gate rotation_gate(velmora::GateKind kind, velmora::Qubit q, double angle);

// The qubits of g.control(q): a single index, or a list, tuple or other
// sequence of indices, converted as the framework converts them.
std::vector<velmora::Qubit> framework_controls(py::handle q);

}  // namespace velmora_alg
