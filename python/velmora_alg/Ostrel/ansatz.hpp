// The layered ansatz of the variational singular value decomposition: per
// layer a Y rotation on every qubit of the register, then an open chain of
// controlled NOTs (qubit j controls qubit j + 1).
#pragma once

#include <pybind11/pybind11.h>

#include "velmora/circuit.hpp"

namespace velmora_alg::ostrel {

namespace py = pybind11;

// The ansatz on the qubits of `qlist` with `depth` layers; the angle of layer
// i for the register's j-th qubit is para[j + n*i] (n = len(qlist)). Items are
// read with Python indexing, so a short `para` raises IndexError and a bad
// qubit or angle raises the framework's own errors.
velmora::Circuit ansatz_circuit(py::handle qlist, py::handle para, py::handle depth);

}  // namespace velmora_alg::ostrel
