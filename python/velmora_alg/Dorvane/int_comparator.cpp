// int_comparator: x compared with a classical integer by a carry chain.
#include <vector>

#include "carry_chain.hpp"
#include "carry_helpers.hpp"
#include "comparators.hpp"
#include "comparison_code.hpp"
#include "error_text.hpp"
#include "finite_checks.hpp"
#include "framework_gates.hpp"
#include "python_ops.hpp"
#include "value_bits.hpp"

namespace velmora_alg::dorvane {

using velmora::GateKind;

namespace {

// "g" and "seq" (its complement) need x > value, "geq" and "s" x >= value,
// "eq" and "neq" x == value.
Chain chain_of(Code code) {
    switch (code) {
        case Code::g:
        case Code::seq: return Chain::strict;
        case Code::geq:
        case Code::s: return Chain::non_strict;
        default: return Chain::equality;
    }
}

// Position 0 sets a[0] to [x_0 > b_0], [x_0 >= b_0] or [x_0 == b_0].
velmora::Circuit first_step(Chain chain, unsigned char b0, const ChainRegisters& regs) {
    velmora::Circuit step;
    if (b0 == 1) {
        // x_0 > 1 never holds; x_0 >= 1 and x_0 == 1 are x_0 itself.
        if (chain != Chain::strict)
            step.append(framework_gate(GateKind::CNOT, {item(regs.q_state, 0), item(regs.q_anc_cmp, 0)}));
        return step;
    }
    switch (chain) {
        case Chain::strict:  // x_0 > 0 is x_0
            step.append(framework_gate(GateKind::CNOT, {item(regs.q_state, 0), item(regs.q_anc_cmp, 0)}));
            return step;
        case Chain::non_strict:  // x_0 >= 0 always holds
            step.append(framework_gate(GateKind::X, {item(regs.q_anc_cmp, 0)}));
            return step;
        case Chain::equality: {  // x_0 == 0
            const py::object x0 = item(regs.q_state, 0);
            return zero_control(x0, framework_gate(GateKind::X, {item(regs.q_anc_cmp, 0)}));
        }
    }
    return step;
}

}  // namespace

void raise_empty_register(const char* name) {
    (ErrorText() << name << " must not be empty").raise(PyExc_ValueError);
}

velmora::Circuit int_comparator(py::handle value, py::handle q_state_in, py::handle q_anc_cmp_in, py::handle function,
                                py::handle reuse) {
    const py::object q_state = wrap_unless_sized(q_state_in);
    const py::object q_anc_cmp = wrap_unless_sized(q_anc_cmp_in);
    const py::object q_cmp = item(q_anc_cmp, -1);
    velmora::Circuit circuit;
    const Code code = parse_code(function);
    if (code == Code::unknown) raise_unrecognized("method is not recognized");
    if (is_complement(code)) circuit.append(framework_gate(GateKind::X, {q_cmp}));

    // Every register value exceeds a negative value: true for the order codes
    // (the complements' pre-flip cancels), false for "eq".
    if (compare(value, py::int_(0), Py_LT)) {
        if (code != Code::eq && code != Code::neq) circuit.append(framework_gate(GateKind::X, {q_cmp}));
        return circuit;
    }
    const size_t n = length(q_state);
    // No register value reaches a value above 2^n - 1: false, so only the
    // pre-flip of the complements remains. A NaN fails this comparison too,
    // but it compares with nothing, so it has no answer.
    if (!compare(value, register_max(n), Py_LE)) {
        require_not_nan(value, "value");
        return circuit;
    }
    if (n == 0) raise_empty_register("q_state");
    const std::vector<unsigned char> bits = value_bits(value, n);

    const Chain chain = chain_of(code);
    const ChainRegisters regs{q_state, q_anc_cmp, q_cmp, n};
    require_separate_ancillas(regs);
    std::vector<velmora::Circuit> steps{first_step(chain, bits[0], regs)};
    for (velmora::Circuit& step : later_steps(chain, bits, regs)) steps.push_back(std::move(step));
    append_forward(circuit, steps);
    if (truth(reuse) && n >= 2) append_uncompute(circuit, steps, 0);
    return circuit;
}

}  // namespace velmora_alg::dorvane
