// The feature-selection model: a Hamming-weight-preserving ansatz, its exact
// outcome distribution and the expected quadratic-plus-linear loss.
#pragma once

#include <pybind11/pybind11.h>

#include "velmora/circuit.hpp"
#include "velmora/gate.hpp"

namespace velmora_alg::brennik {

namespace py = pybind11;

// control(qubits1, qubits2, theta): RY(qubits2, theta).control(qubits1),
// with the framework's checks and errors.
velmora::Gate controlled_ry(py::handle qubits1, py::handle qubits2, py::handle theta);

// The ansatz over the qubit list `qbs`: X on the first `select_num` qubits,
// then floor(n/2) layers of CNOT / controlled-RY / CNOT blocks over the even
// pairs (0,1), (2,3), ... and the odd pairs (1,2), (3,4), ..., the b-th block
// overall taking para[b]. Items are read with Python indexing.
velmora::Circuit selection_circuit(py::handle qbs, py::handle para, py::handle select_num);

// get_theory: the validated outcome-probability dictionary of the ansatz on
// QProg(qb_num) (keys with the first qubit last, ascending).
py::dict selection_distribution(py::handle self, py::handle para);

// cal_loss: E[x^T Q x] + E[u . x] over the distribution, character j of a key
// being x_j; appends -E[u . x] to self.l1 and E[x^T Q x] to self.l2.
py::object selection_loss(const py::module_& np, py::handle self, py::handle para);

// select_key: (first key, top-ten dictionary rounded to 3 places) among the
// keys with select_num ones, ranked by probability with ties in dict order.
py::tuple select_key(py::handle self, py::handle dit);

}  // namespace velmora_alg::brennik
