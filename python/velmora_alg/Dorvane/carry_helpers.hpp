// The two helper circuits of the carry chains: _qor and _zero_control.
// Their X layers go through the toolkit's apply_QGate, so a qubit that is not
// an integer index meets the toolkit's TypeError here.
#pragma once

#include <pybind11/pybind11.h>

#include <functional>

#include "velmora/circuit.hpp"
#include "velmora/gate.hpp"

namespace velmora_alg::dorvane {

namespace py = pybind11;

// _qor(qbit1, qbit2, q_res): X on all three, TOFFOLI(qbit1, qbit2, q_res), X
// on the two inputs. Maps (a, b, r) to (a, b, r XOR (a OR b)): the Toffoli
// fires when both inputs were 0, and the lone X on q_res turns "neither" into
// "either". Its own inverse.
velmora::Circuit or_into(py::handle qbit1, py::handle qbit2, py::handle q_res);

// Makes the controlled copy of the zero-controlled body for the control list.
using ControlledCopy = std::function<velmora::Circuit(py::handle control_list)>;

// _zero_control(q_ctr, body): X on every control, the body controlled by
// them, X on every control again, so the body acts exactly when all controls
// are 0 and the controls end as they began. q_ctr that is not an instance of
// list becomes [q_ctr]; a list subclass is kept, and apply_QGate refuses it.
velmora::Circuit zero_control(py::handle q_ctr, const ControlledCopy& controlled_copy);
velmora::Circuit zero_control(py::handle q_ctr, const velmora::Circuit& body);
velmora::Circuit zero_control(py::handle q_ctr, const velmora::Gate& body);

}  // namespace velmora_alg::dorvane
