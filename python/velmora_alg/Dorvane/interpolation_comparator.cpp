// interpolation_comparator: x compared with a real number.
//
// The value is rounded to the nearest integer v (halves up), and
// r = value - v + 0.5 in [0, 1) places it inside [v - 0.5, v + 0.5). The
// register value x = v stands for a number spread evenly over that interval,
// which exceeds `value` with probability 1 - r. So "g" must read
//     1 for x > v,   1 with probability 1 - r for x = v,   0 for x < v,
// and "s" the complement (0, r, 1).
//
// The chain is the non-strict integer chain over positions 1 .. n-1 (b_i = 0:
// x_i OR carry, b_i = 1: x_i AND carry), which yields
//     [x_hi > v_hi]  OR  ([x_hi == v_hi] AND a[0]),
// x_hi and v_hi being the bits above bit 0. Its value is therefore right for
// every x exactly when position 0 leaves
//     a[0] = [x_0 > b_0]  OR  ([x_0 == b_0] AND rho),
// rho a qubit that reads 1 with probability 1 - r: with x_hi == v_hi, x > v,
// x == v and x < v are x_0 > b_0, x_0 == b_0 and x_0 < b_0. RY(angle) with
// angle = 2 arcsin(sqrt(r)) takes |0> to sqrt(1-r)|0> + sqrt(r)|1>, and an X
// after it gives rho. Position 0 therefore rotates a[0] when x_0 == b_0 and
// then flips it when x_0 >= b_0:
//     b_0 = 0: RY(a[0], angle) zero-controlled by x_0 (X(x_0), RY controlled by
//              x_0, X(x_0)), then X(a[0]): x_0 = 0 gives rho, x_0 = 1 gives |1>;
//     b_0 = 1: RY(a[0], angle) controlled by x_0, then CNOT(x_0, a[0]):
//              x_0 = 1 gives rho, x_0 = 0 leaves |0>.
// For each x_0 the carry is one pure state, so the later positions, being
// permutations controlled by it, spread it linearly into the result. "s" is
// the same chain with X on the result qubit after the last position, which
// makes it the exact complement; the X cannot go before the chain because
// for one qubit the result qubit is a[0] itself. A value whose v exceeds
// 2^n - 1 lies above every register value: "g" reads 0 and "s" 1 without a
// chain. With reuse the middle carries a[1] .. a[n-2] are computed again from
// the top down and return to |0>; a[0] keeps the rotated carry, which the
// result stays entangled with.
#include <vector>

#include "carry_chain.hpp"
#include "comparators.hpp"
#include "comparison_code.hpp"
#include "convert.hpp"
#include "error_text.hpp"
#include "framework_gates.hpp"
#include "python_ops.hpp"
#include "value_bits.hpp"

namespace velmora_alg::dorvane {

using velmora::GateKind;

namespace {

struct RoundedValue {
    py::object value_int;  // int(round(value + 1e-10))
    double angle;          // 2 arcsin(sqrt(value_res))
};

// The rounding and the rotation angle, computed with the interpreter's
// arithmetic on whatever number `value` is (its errors propagate: a NaN or
// an infinity fails in round()), and numpy's arcsin.
RoundedValue round_value(py::handle value) {
    const py::float_ lift(1e-10);
    const py::object lifted = checked(PyNumber_Add(value.ptr(), lift.ptr()));
    const py::object rounded = py::module_::import("builtins").attr("round")(lifted);
    py::object value_int = checked(PyNumber_Long(rounded.ptr()));

    const py::float_ half(0.5);
    const py::object offset = checked(PyNumber_Subtract(value.ptr(), value_int.ptr()));
    py::object value_res = checked(PyNumber_Add(offset.ptr(), half.ptr()));
    // Only values a hair below a half, lifted over it, land below 0.
    if (compare(value_res, py::int_(0), Py_LT)) value_res = py::int_(0);

    const py::object root = checked(PyNumber_Power(value_res.ptr(), half.ptr(), Py_None));
    const py::object arcsin = py::module_::import("numpy").attr("arcsin")(root);
    const py::object angle = checked(PyNumber_Multiply(py::int_(2).ptr(), arcsin.ptr()));
    return {std::move(value_int), velmora::bind::to_angle(angle)};
}

// Position 0: a[0] = [x_0 > b_0] OR ([x_0 == b_0] AND rho), see the top.
velmora::Circuit first_carry(unsigned char b0, const ChainRegisters& regs, double angle) {
    const py::object x0 = item(regs.q_state, 0);
    const py::object a0 = item(regs.q_anc_cmp, 0);
    const velmora::Gate rotation = framework_gate(GateKind::RY, {a0}, {angle}).controlled(framework_controls(x0));
    velmora::Circuit step;
    if (b0 == 0) {
        const velmora::Gate flip_control = framework_gate(GateKind::X, {x0});
        step.append(flip_control);
        step.append(rotation);
        step.append(flip_control);
        step.append(framework_gate(GateKind::X, {a0}));
    } else {
        step.append(rotation);
        step.append(framework_gate(GateKind::CNOT, {x0, a0}));
    }
    return step;
}

}  // namespace

velmora::Circuit interpolation_comparator(py::handle value, py::handle q_state_in, py::handle q_anc_cmp_in,
                                          py::handle function, py::handle reuse) {
    const py::object q_state = wrap_unless_sized(q_state_in);
    const py::object q_anc_cmp = wrap_unless_sized(q_anc_cmp_in);
    const py::object q_cmp = item(q_anc_cmp, -1);
    velmora::Circuit circuit;
    const Code code = parse_code(function);
    if (code != Code::g && code != Code::s) raise_unrecognized("method is not recognized");
    if (compare(value, py::int_(0), Py_LT)) (ErrorText() << "Negative input").raise(PyExc_ValueError);
    const RoundedValue rounded = round_value(value);

    const size_t n = length(q_state);
    if (!compare(rounded.value_int, register_max(n), Py_LE)) {
        if (code == Code::s) circuit.append(framework_gate(GateKind::X, {q_cmp}));
        return circuit;
    }
    if (n == 0) raise_empty_register("q_state");
    const std::vector<unsigned char> bits = value_bits(rounded.value_int, n);

    const ChainRegisters regs{q_state, q_anc_cmp, q_cmp, n};
    require_separate_ancillas(regs);
    std::vector<velmora::Circuit> steps{first_carry(bits[0], regs, rounded.angle)};
    for (velmora::Circuit& step : later_steps(Chain::non_strict, bits, regs)) steps.push_back(std::move(step));
    append_forward(circuit, steps);
    if (code == Code::s) circuit.append(framework_gate(GateKind::X, {q_cmp}));
    if (truth(reuse)) append_uncompute(circuit, steps, 1);
    return circuit;
}

}  // namespace velmora_alg::dorvane
