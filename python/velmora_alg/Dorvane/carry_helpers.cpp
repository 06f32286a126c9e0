/*
 * Builds two self-contained circuits that flip inputs with X, act, and flip them back, so a gate
 * that fires on ones responds to zeros. The zero_control overloads funnel into the callback form:
 * a gate becomes a one-gate circuit, and a circuit becomes a callback that adds the controls.
 */
#include "carry_helpers.hpp"

#include "framework_gates.hpp"
#include "python_ops.hpp"
#include "toolkit.hpp"

namespace velmora_alg::dorvane {

using velmora::GateKind;

velmora::Circuit or_into(py::handle qbit1, py::handle qbit2, py::handle q_res) {
    py::list all_three = pair_list(qbit1, qbit2);
    all_three.append(q_res);
    velmora::Circuit circuit = apply_gate_layer(all_three, GateKind::X);
    circuit.append(framework_gate(GateKind::TOFFOLI, {qbit1, qbit2, q_res}));
    // q_res is left out here: inputs 0, 0 take it 0 -> 1 -> 0, inputs 1, 0 leave it at 1.
    circuit.append(apply_gate_layer(pair_list(qbit1, qbit2), GateKind::X));
    return circuit;
}

velmora::Circuit zero_control(py::handle q_ctr, const ControlledCopy& controlled_copy) {
    const py::object controls = wrap_unless_list(q_ctr);
    velmora::Circuit circuit = apply_gate_layer(controls, GateKind::X);
    circuit.append(controlled_copy(controls));
    circuit.append(apply_gate_layer(controls, GateKind::X));
    return circuit;
}

velmora::Circuit zero_control(py::handle q_ctr, const velmora::Circuit& body) {
    return zero_control(q_ctr, [&body](py::handle controls) { return body.controlled(framework_controls(controls)); });
}

velmora::Circuit zero_control(py::handle q_ctr, const velmora::Gate& body) {
    velmora::Circuit single;
    single.append(body);
    return zero_control(q_ctr, single);
}

}  // namespace velmora_alg::dorvane
