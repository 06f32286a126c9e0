/*
 * Builds the chain's gates for positions 1 and up, one circuit per position, and replays them. The
 * caller puts its own position 0 step in front, so vector index equals position. append_uncompute
 * relies on append_forward having run the same vector, since it clears carries by repeating those
 * circuits.
 */
#include "carry_chain.hpp"

#include "carry_helpers.hpp"
#include "framework_gates.hpp"
#include "python_ops.hpp"
#include "register_overlap.hpp"

namespace velmora_alg::dorvane {

using velmora::GateKind;

py::object chain_target(const ChainRegisters& regs, size_t i) {
    if (i != 0 && i == regs.n - 1) return py::reinterpret_borrow<py::object>(regs.q_cmp);
    return item(regs.q_anc_cmp, static_cast<Py_ssize_t>(i));
}

namespace {

velmora::Circuit later_step(Chain chain, unsigned char bit, const ChainRegisters& regs, size_t i) {
    const py::object x = item(regs.q_state, static_cast<Py_ssize_t>(i));
    const py::object carry = item(regs.q_anc_cmp, static_cast<Py_ssize_t>(i - 1));
    const py::object target = chain_target(regs, i);
    // A value bit of 1 can be matched but not exceeded, so all three chains need both x_i and the
    // carry.
    if (bit == 1) {
        velmora::Circuit step;
        step.append(framework_gate(GateKind::TOFFOLI, {x, carry, target}));
        return step;
    }
    if (chain == Chain::equality) return zero_control(x, framework_gate(GateKind::CNOT, {carry, target}));
    // x_i = 1 over a 0 bit decides at once, else the carry does: strict, x = 2, value = 1 carries
    // 0, then gives 1.
    return or_into(x, carry, target);
}

}  // namespace

std::vector<velmora::Circuit> later_steps(Chain chain, const std::vector<unsigned char>& bits,
                                          const ChainRegisters& regs) {
    std::vector<velmora::Circuit> steps;
    for (size_t i = 1; i < regs.n; ++i) steps.push_back(later_step(chain, bits[i], regs, i));
    return steps;
}

void append_forward(velmora::Circuit& circuit, const std::vector<velmora::Circuit>& steps) {
    for (const velmora::Circuit& step : steps) circuit.append(step);
}

void append_uncompute(velmora::Circuit& circuit, const std::vector<velmora::Circuit>& steps, size_t lowest) {
    if (steps.empty()) return;
    // The test precedes the decrement: 4 steps with lowest 0 append 2, 1, 0. Without the guard
    // above, an empty vector would wrap the start index.
    for (size_t i = steps.size() - 1; i-- > lowest;) circuit.append(steps[i]);
}

void require_separate_ancillas(const ChainRegisters& regs, const char* state_name) {
    UsedQubits state(state_name);
    state.all(regs.q_state);
    UsedQubits ancillas("q_anc_cmp");
    ancillas.elements(regs.q_anc_cmp, 0, static_cast<Py_ssize_t>(regs.n) - 1).element(regs.q_anc_cmp, -1);
    require_disjoint({&state, &ancillas});
}

}  // namespace velmora_alg::dorvane
