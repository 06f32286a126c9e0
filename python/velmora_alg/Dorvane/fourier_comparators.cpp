// qft_comparator and qft_qubit_comparator: comparison by subtraction in
// Fourier space. The register, extended by the result qubit as a new top
// bit, has the other operand subtracted between QFT and its inverse, which
// leaves the borrow in the result qubit; the operand is then added back to
// the register alone, which restores it without touching the result qubit.
//
// Between QFT(L) and QFT(L).dagger() on k qubits, U1(L[i], -(2 pi / 2^k) 2^i d)
// on every qubit maps |y> to |(y - d) mod 2^k>, and +d adds d. The borrow is
// the comparison only while the subtracted amount stays within 0 .. 2^n.
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "comparators.hpp"
#include "comparison_code.hpp"
#include "convert.hpp"
#include "error_text.hpp"
#include "finite_checks.hpp"
#include "register_overlap.hpp"
#include "framework_gates.hpp"
#include "python_ops.hpp"
#include "toolkit.hpp"

namespace velmora_alg::dorvane {

using velmora::GateKind;

namespace {

// pi * 2.0 ** (1 - k): the phase unit 2 pi / 2^k of a register of k qubits.
// Past 2^-1074, the smallest double, the interpreter's power is 0.0 (such
// registers never get that far: their transform is refused first).
double phase_unit(size_t k) {
    constexpr size_t last_nonzero_width = 1075;
    if (k > last_nonzero_width) return 0.0;
    return std::ldexp(std::numbers::pi, 1 - static_cast<int>(k));
}

// 2.0 ** i for the qubit weights; i stays below the width the transform
// accepts, so the power is exact.
double weight(size_t i) { return std::ldexp(1.0, static_cast<int>(i)); }

// X on every qubit of q_cmp, in order.
void flip_all(velmora::Circuit& circuit, py::handle q_cmp) {
    for (py::handle q : py::reinterpret_borrow<py::iterable>(q_cmp))
        circuit.append(framework_gate(GateKind::X, {q}));
}

// U1(reg[i], (unit * 2^i) * amount) on every qubit of the register: adds
// `amount` (subtracts it, for a negative unit) inside the transform. The
// product with the amount is the interpreter's, on whatever number it is.
void append_shift(velmora::Circuit& circuit, py::handle reg, size_t k, double unit, py::handle amount) {
    for (size_t i = 0; i < k; ++i) {
        const py::float_ scaled(unit * weight(i));
        const py::object angle = checked(PyNumber_Multiply(scaled.ptr(), amount.ptr()));
        circuit.append(framework_gate(GateKind::U1, {item(reg, static_cast<Py_ssize_t>(i))},
                                      {velmora::bind::to_angle(angle)}));
    }
}

// (x - v) mod 2^(n+1) on the extended register, then + v on the register
// alone: the result qubit gets the borrow [x < v], the register stays.
void append_subtract_and_restore(velmora::Circuit& circuit, const velmora::Circuit& extended, py::handle qlist,
                                 size_t n_list, py::handle q_state, size_t n, py::handle v) {
    circuit.append(extended);
    append_shift(circuit, qlist, n_list, -phase_unit(n_list), v);
    circuit.append(extended.dagger());
    const velmora::Circuit alone = fourier_circuit(q_state, true);
    circuit.append(alone);
    append_shift(circuit, q_state, n, phase_unit(n), v);
    circuit.append(alone.dagger());
}

// The same for a subtracted register x1 (weights 2^j, each phase controlled
// by its qubit), plus 1 more when `plus_one`.
void append_register_shift(velmora::Circuit& circuit, py::handle reg, size_t k, double unit, py::handle operand,
                           size_t m, bool plus_one) {
    for (size_t j = 0; j < m; ++j) {
        const auto controls = framework_controls(item(operand, static_cast<Py_ssize_t>(j)));
        for (size_t i = 0; i < k; ++i)
            circuit.append(framework_gate(GateKind::U1, {item(reg, static_cast<Py_ssize_t>(i))},
                                          {unit * weight(i) * weight(j)})
                               .controlled(controls));
    }
    if (!plus_one) return;
    for (size_t i = 0; i < k; ++i)
        circuit.append(framework_gate(GateKind::U1, {item(reg, static_cast<Py_ssize_t>(i))}, {unit * weight(i)}));
}

// The code read the other way round: x1 > x2 is x2 < x1, x1 >= x2 is x2 <= x1.
Code mirrored(Code code) {
    switch (code) {
        case Code::g: return Code::s;
        case Code::s: return Code::g;
        case Code::geq: return Code::seq;
        case Code::seq: return Code::geq;
        default: return code;
    }
}

bool is_order(Code code) { return is_one_of(code, {Code::geq, Code::g, Code::seq, Code::s}); }

}  // namespace

velmora::Circuit qft_comparator(py::handle value, py::handle q_state, py::handle q_cmp_in, py::handle function) {
    velmora::Circuit circuit;
    const Code code = parse_code(function);
    // "g" and "seq" subtract one more: x > value is x >= value + 1.
    const py::object v = (code == Code::g || code == Code::seq)
                             ? checked(PyNumber_Add(value.ptr(), py::int_(1).ptr()))
                             : py::reinterpret_borrow<py::object>(value);
    const py::object q_cmp = wrap_unless_sized(q_cmp_in);
    const py::object qlist = checked(PyNumber_Add(q_state.ptr(), q_cmp.ptr()));
    const size_t n_list = length(qlist);
    const size_t n = length(q_state);
    UsedQubits state("q_state"), result("q_cmp");
    state.all(q_state);
    result.all(q_cmp);
    require_disjoint({&state, &result});
    const velmora::Circuit extended = fourier_circuit(qlist, true);

    // Outside 0 .. 2^n - 1 the borrow is no longer the comparison, but the
    // answer is the same for every register value: decide it directly.
    const bool below = compare(value, py::int_(0), Py_LT);
    const bool above = !below && compare(value, register_max(n), Py_GT);
    if (!below && !above) require_not_nan(value, "value");
    if (below || above) {
        fourier_circuit(q_state, true);
        if (!is_order(code)) raise_unrecognized("method is not recognized");
        const bool holds = below == (code == Code::geq || code == Code::g);
        if (holds) flip_all(circuit, q_cmp);
        return circuit;
    }

    append_subtract_and_restore(circuit, extended, qlist, n_list, q_state, n, v);
    // The result qubit holds [x < v]: "s" and "seq" as they are, "g" and "geq" negated.
    if (code == Code::g || code == Code::geq)
        flip_all(circuit, q_cmp);
    else if (code != Code::s && code != Code::seq)
        raise_unrecognized("method is not recognized");
    return circuit;
}

namespace {

// A register and its length, read once: a __len__ that answers differently
// on each call must not change the plan half-way (nor make it swap forever).
// Each length is read at the point the comparison first needs it (so that
// errors come in the same order), then kept.
struct SizedRegister {
    py::handle reg;
    std::optional<size_t> size;

    size_t length_once() {
        if (!size) size = length(reg);
        return *size;
    }
};

velmora::Circuit compare_registers(SizedRegister x1, SizedRegister x2, py::handle q_cmp, Code code, bool may_swap) {
    velmora::Circuit circuit;
    const py::object qlist = checked(PyNumber_Add(x2.reg.ptr(), q_cmp.ptr()));
    const size_t n_list = length(qlist);
    const size_t n = x2.length_once();
    const py::object result_qubit = item(q_cmp, 0);
    const velmora::Circuit extended = fourier_circuit(qlist, true);
    const size_t m = x1.length_once();
    // A longer first register can exceed x2 by more than 2^n, and the
    // subtraction would wrap: subtract the shorter one from the longer instead.
    // An empty q_state_2 is left to the transform, which refuses it.
    if (may_swap && m > n && n > 0 && is_order(code)) return compare_registers(x2, x1, q_cmp, mirrored(code), false);

    // "geq" and "s" subtract x1 + 1: x1 >= x2 is x2 < x1 + 1.
    const bool plus_one = code == Code::geq || code == Code::s;
    circuit.append(extended);
    append_register_shift(circuit, qlist, n_list, -phase_unit(n_list), x1.reg, m, plus_one);
    circuit.append(extended.dagger());
    const velmora::Circuit alone = fourier_circuit(x2.reg, true);
    circuit.append(alone);
    append_register_shift(circuit, x2.reg, n, phase_unit(n), x1.reg, m, plus_one);
    circuit.append(alone.dagger());
    // The result qubit holds [x2 < d]: "g" and "geq" as they are, "s" and "seq" negated.
    if (code == Code::s || code == Code::seq)
        circuit.append(framework_gate(GateKind::X, {result_qubit}));
    else if (code != Code::g && code != Code::geq)
        raise_unrecognized("method is not recognized");
    return circuit;
}

}  // namespace

velmora::Circuit qft_qubit_comparator(py::handle q_state_1, py::handle q_state_2, py::handle q_cmp_in,
                                      py::handle function) {
    const Code code = parse_code(function);
    const py::object q_cmp = wrap_unless_sized(q_cmp_in);
    UsedQubits first("q_state_1"), second("q_state_2"), result("q_cmp");
    first.all(q_state_1);
    second.all(q_state_2);
    result.all(q_cmp);
    require_disjoint({&first, &second, &result});
    return compare_registers({q_state_1, std::nullopt}, {q_state_2, std::nullopt}, q_cmp, code, true);
}

}  // namespace velmora_alg::dorvane
