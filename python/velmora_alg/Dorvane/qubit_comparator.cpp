// qubit_comparator: x1 compared with x2 by a carry chain whose positions are
// steered by the qubits of the second register.
//
// The chain walks the shorter register S and is controlled by the other, C;
// C's qubits beyond S's length (the surplus) must all be 0 for S to reach C,
// so the last position acts only then. Walking the second register instead
// of the first swaps the sides, which one extra X on the result turns back:
// x1 >= x2 is not (x2 > x1), x1 > x2 is not (x2 >= x1).
#include <vector>

#include "carry_helpers.hpp"
#include "comparators.hpp"
#include "comparison_code.hpp"
#include "framework_gates.hpp"
#include "register_overlap.hpp"
#include "python_ops.hpp"
#include "toolkit.hpp"

namespace velmora_alg::dorvane {

using velmora::GateKind;

namespace {

// The working roles of one call. `strict`: the chain computes S > C instead
// of S >= C (unused for "eq" and "neq").
struct Roles {
    py::object walked;   // S
    py::object control;  // C
    py::object anc;      // A
    bool equality;
    bool strict;
};

// Position 0: A[0] = [S0 == C0], [S0 > C0] or [S0 >= C0].
velmora::Circuit first_position(const Roles& r) {
    const py::object s0 = item(r.walked, 0);
    const py::object c0 = item(r.control, 0);
    const py::object a0 = item(r.anc, 0);
    velmora::Circuit step;
    if (r.equality) {
        // Both 1, then both 0.
        step.append(framework_gate(GateKind::CNOT, {s0, a0}).controlled(framework_controls(c0)));
        step.append(zero_control(pair_list(s0, c0), framework_gate(GateKind::X, {a0})));
    } else if (r.strict) {
        step.append(zero_control(c0, framework_gate(GateKind::CNOT, {s0, a0})));
    } else {
        // 1 unless S0 = 0 and C0 = 1.
        step.append(framework_gate(GateKind::X, {a0}));
        step.append(zero_control(s0, framework_gate(GateKind::CNOT, {c0, a0})));
    }
    return step;
}

// The value of a middle position from S_i, C_i and the previous one:
// [S_i > C_i] or ([S_i == C_i] and A[i-1]) for the order codes,
// [S_i == C_i] and A[i-1] for equality.
velmora::Circuit middle_position(const Roles& r, size_t i) {
    const auto k = static_cast<Py_ssize_t>(i);
    const py::object si = item(r.walked, k);
    const py::object ci = item(r.control, k);
    const py::object prev = item(r.anc, k - 1);
    const py::object target = item(r.anc, k);
    velmora::Circuit step;
    // Both 1: the previous value carries over.
    step.append(framework_gate(GateKind::CNOT, {prev, target}).controlled(framework_controls(pair_list(si, ci))));
    if (r.equality)
        step.append(zero_control(pair_list(si, ci), framework_gate(GateKind::CNOT, {prev, target})));
    else  // C_i = 0: S_i OR previous.
        step.append(zero_control(ci, or_into(si, prev, target)));
    return step;
}

// The last position, n >= 2: the middle rule, acting only when the surplus
// qubits of C are all 0. R = C[i:] holds C_i and the surplus.
velmora::Circuit last_position(const Roles& r, size_t i) {
    const auto k = static_cast<Py_ssize_t>(i);
    const py::object rest = slice_from(r.control, k);
    const py::object si = item(r.walked, k);
    const py::object ci = item(r.control, k);
    const py::object prev = item(r.anc, k - 1);
    const py::object target = item(r.anc, k);
    velmora::Circuit step = apply_gate_layer(rest, GateKind::X);
    // C_i = 0 (flipped to 1 with the surplus): the OR, or equality's "both 0".
    const velmora::Circuit when_zero = r.equality
                                           ? zero_control(si, framework_gate(GateKind::CNOT, {prev, target}))
                                           : or_into(si, prev, target);
    step.append(when_zero.controlled(framework_controls(rest)));
    // C_i = 1: the AND.
    const velmora::Gate flip_ci = framework_gate(GateKind::X, {ci});
    step.append(flip_ci);
    step.append(framework_gate(GateKind::TOFFOLI, {si, prev, target}).controlled(framework_controls(rest)));
    step.append(flip_ci);
    step.append(apply_gate_layer(rest, GateKind::X));
    return step;
}

// A single position that is also the last: it acts only when C[1:] is 0.
velmora::Circuit only_position(const Roles& r) {
    const velmora::Circuit position = first_position(r);
    if (length(r.control) <= 1) return position;
    const py::object surplus = slice_from(r.control, 1);
    velmora::Circuit step = apply_gate_layer(surplus, GateKind::X);
    step.append(position.controlled(framework_controls(surplus)));
    step.append(apply_gate_layer(surplus, GateKind::X));
    return step;
}

}  // namespace

velmora::Circuit qubit_comparator(py::handle q_state_1_in, py::handle q_state_2_in, py::handle q_anc_cmp_in,
                                  py::handle function) {
    const py::object q_state_1 = wrap_unless_sized(q_state_1_in);
    const py::object q_state_2 = wrap_unless_sized(q_state_2_in);
    const py::object q_anc_cmp = wrap_unless_sized(q_anc_cmp_in);
    const py::object q_cmp = item(q_anc_cmp, -1);
    velmora::Circuit circuit;
    const Code code = parse_code(function);
    if (code == Code::unknown) raise_unrecognized("Distribution is not recognized");
    if (is_complement(code)) circuit.append(framework_gate(GateKind::X, {q_cmp}));

    const bool equality = code == Code::eq || code == Code::neq;
    const size_t len1 = length(q_state_1);
    const size_t len2 = length(q_state_2);
    Roles roles{q_state_1, q_state_2, q_anc_cmp, equality, code == Code::g || code == Code::seq};
    if (len1 > len2) {
        roles.walked = q_state_2;
        roles.control = q_state_1;
        roles.strict = code == Code::s || code == Code::geq;
        if (!equality) circuit.append(framework_gate(GateKind::X, {q_cmp}));
    }
    const size_t n = len1 > len2 ? len2 : len1;
    if (n == 0) raise_empty_register(len1 == 0 ? "q_state_1" : "q_state_2");
    check_chain_fits(n);
    UsedQubits first("q_state_1"), second("q_state_2"), ancillas("q_anc_cmp");
    first.all(q_state_1);
    second.all(q_state_2);
    ancillas.elements(q_anc_cmp, 0, static_cast<Py_ssize_t>(n) - 1).element(q_anc_cmp, -1);
    require_disjoint({&first, &second, &ancillas});

    if (n == 1) {
        circuit.append(only_position(roles));
        return circuit;
    }
    circuit.append(first_position(roles));
    for (size_t i = 1; i + 1 < n; ++i) circuit.append(middle_position(roles, i));
    circuit.append(last_position(roles, n - 1));
    return circuit;
}

}  // namespace velmora_alg::dorvane
