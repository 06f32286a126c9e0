/*
 * Builds circuits and programs from Python lists of qubit indices, checking the arguments before
 * gates are made from them. The layer and measurement builders read the caller's list live,
 * testing and appending element by element, while the Fourier and value-loading builders first
 * copy it into a QubitRegister, after which changes to the list have no effect. Errors leave as
 * exceptions, so a builder that returns a circuit or program never hands out a partial one;
 * append_hadamard_layer, which fills the caller's circuit, leaves the gates appended before the
 * failure in it.
 */
#include "toolkit.hpp"

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

#include "arg_checks.hpp"
#include "convert.hpp"
#include "error_text.hpp"
#include "qubit_register.hpp"
#include "velmora/memory.hpp"

namespace velmora_alg {

namespace {

using velmora::Gate;
using velmora::GateKind;
using velmora::Qubit;

// 2π as the interpreter computes 2 * math.pi.
constexpr double full_turn = 6.283185307179586;

// The smallest power of two no double holds: the interpreter's float division
// by 2**1024 fails on converting the integer.
constexpr int first_unrepresentable_exponent = 1024;

// Element k of a list that a Python loop reads live: the caller's code (an
// int subclass's comparison, a gate factory) may change the list meanwhile.
// Null once k is past the end.
py::object live_item(py::handle list, Py_ssize_t k) {
    // The size is read again on each call, and the null object tests false, which is what ends the
    // loops below. The strong reference keeps the element alive even if the list drops it
    // meanwhile.
    if (k >= PyList_GET_SIZE(list.ptr())) return py::object();
    return py::reinterpret_borrow<py::object>(PyList_GET_ITEM(list.ptr(), k));
}

Gate single_qubit_gate(GateKind kind, Qubit q) { return Gate(kind, std::array<Qubit, 1>{q}); }

Gate two_qubit_gate(GateKind kind, Qubit a, Qubit b) { return Gate(kind, std::array<Qubit, 2>{a, b}); }

// The angle of the controlled phase between qubits `distance` - 1 apart in
// the transform: 2π / 2^distance, exact for every distance (ldexp divides
// by the power of two without rounding anything but the result).
double fourier_angle(size_t distance) {
    // Also keeps the cast below in range: distances up to 1023 reach it.
    if (distance >= first_unrepresentable_exponent) {
        PyErr_SetString(PyExc_OverflowError, "int too large to convert to float");
        throw py::error_already_set();
    }
    // Distance 2 gives 2π / 4 = π/2, distance 3 gives π/4.
    return std::ldexp(full_turn, -static_cast<int>(distance));
}

// Works from the last qubit down: an H on the target, then a CR with each lower qubit, the angle
// halving at each step. For three qubits: H(2), CR(1, 2, π/2), CR(0, 2, π/4), H(1), CR(0, 1, π/2),
// H(0), the numbers being positions in the register. The order matters, since H does not commute
// with the phases on its own qubit.
void append_fourier_phases(velmora::Circuit& circuit, const QubitRegister& reg) {
    const size_t n = reg.size();
    for (size_t i = 0; i < n; ++i) {
        const size_t target = n - 1 - i;
        circuit.append(single_qubit_gate(GateKind::H, reg.qubit(target)));
        for (size_t j = i + 1; j < n; ++j) {
            // Computed before the qubits are looked up, so an angle out of range is reported ahead
            // of an index refused in the same gate.
            const std::array<double, 1> angle{fourier_angle(j - i + 1)};
            const std::array<Qubit, 2> qubits{reg.qubit(n - 1 - j), reg.qubit(target)};
            circuit.append(Gate(GateKind::CR, qubits, angle));
        }
    }
}

void append_swap_layer(velmora::Circuit& circuit, const QubitRegister& reg) {
    const size_t n = reg.size();
    // n / 2 rounds down: five qubits swap 0 with 4 and 1 with 3, and the middle one stays.
    for (size_t i = 0; i < n / 2; ++i)
        circuit.append(two_qubit_gate(GateKind::SWAP, reg.qubit(i), reg.qubit(n - 1 - i)));
}

void require_integer_elements(py::handle list, const char* what) {
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(list.ptr()); ++i) {
        py::handle element = PyList_GET_ITEM(list.ptr(), i);
        if (!is_integer_element(element))
            (ErrorText() << what << "第" << i << "个元素必须为整数，而非 " << type_text(element))
                .raise(PyExc_TypeError);
    }
}

}  // namespace

void append_hadamard_layer(velmora::Circuit& circuit, py::handle qubit_list) {
    require_exact_list(qubit_list, "qubit_list");
    for (Py_ssize_t i = 0; py::object x = live_item(qubit_list, i); ++i) {
        if (!is_integer_element(x)) (ErrorText() << "量子比特索引必须是整数，而非 " << type_text(x)).raise(PyExc_TypeError);
        if (is_negative_integer(x)) (ErrorText() << "size_t类型不允许负数，输入索引为 " << str_of(x)).raise(PyExc_ValueError);
        circuit.append(single_qubit_gate(GateKind::H, velmora::bind::to_qubit(x)));
    }
}

velmora::Circuit apply_gate_layer(py::handle qubit_list, py::handle func_obj) {
    require_exact_list(qubit_list, "qubit_list");
    velmora::Circuit circuit;
    for (Py_ssize_t i = 0; py::object q = live_item(qubit_list, i); ++i) {
        if (!is_integer_element(q)) (ErrorText() << "量子比特索引必须为整数，而非 " << type_text(q)).raise(PyExc_TypeError);
        // The caller's code runs here and may change qubit_list; the next live_item call sees the
        // list as it then stands.
        const py::object gate = func_obj(q);
        if (!py::isinstance<Gate>(gate))
            (ErrorText() << "func_obj必须返回QGate类型，而非 " << type_text(gate)).raise(PyExc_TypeError);
        circuit.append(gate.cast<const Gate&>());
    }
    return circuit;
}

velmora::Circuit apply_gate_layer(py::handle qubit_list, GateKind kind) {
    // The kind is tested before the list, so an unsuitable kind is reported whatever the list
    // holds. This is a C++ exception, not a pending Python one.
    const auto& info = velmora::gate_info(kind);
    if (info.arity != 1 || info.n_params != 0)
        throw std::invalid_argument("apply_gate_layer takes a single-qubit gate without angles, not " +
                                    std::string(info.name));
    require_exact_list(qubit_list, "qubit_list");
    velmora::Circuit circuit;
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(qubit_list.ptr()); ++i) {
        py::handle q = PyList_GET_ITEM(qubit_list.ptr(), i);
        if (!is_integer_element(q)) (ErrorText() << "量子比特索引必须为整数，而非 " << type_text(q)).raise(PyExc_TypeError);
        circuit.append(single_qubit_gate(kind, velmora::bind::to_qubit(q)));
    }
    return circuit;
}

velmora::Program measure_all_program(py::handle qubit_list, py::handle cbit_list) {
    require_exact_list(qubit_list, "qubit_list");
    require_exact_list(cbit_list, "cbit_list");
    require_integer_elements(qubit_list, "量子比特列表");
    require_integer_elements(cbit_list, "经典比特列表");
    // Compared once, before the loop; the sign tests in the loop can run caller code that changes
    // either list, so the loop does not rely on these counts.
    const Py_ssize_t nq = PyList_GET_SIZE(qubit_list.ptr());
    const Py_ssize_t nc = PyList_GET_SIZE(cbit_list.ptr());
    if (nq != nc)
        (ErrorText() << "量子比特列表长度（" << nq << "）与经典比特列表长度（" << nc << "）不相等").raise(PyExc_ValueError);
    velmora::Program program;
    for (Py_ssize_t k = 0;; ++k) {
        const py::object q = live_item(qubit_list, k);
        const py::object c = live_item(cbit_list, k);
        // With unchanged lists both end together at k = nq. If one shrinks meanwhile, the program
        // stops at the shorter.
        if (!q || !c) break;
        if (is_negative_integer(q)) (ErrorText() << "量子比特索引不能为负数，传入" << str_of(q)).raise(PyExc_ValueError);
        if (is_negative_integer(c)) (ErrorText() << "经典比特索引不能为负数，传入" << str_of(c)).raise(PyExc_ValueError);
        const Qubit qubit = velmora::bind::to_qubit(q, "qubit index");
        const Qubit cbit = velmora::bind::to_qubit(c, "classical bit index");
        program.append(velmora::Measurement{qubit, cbit});
    }
    return program;
}

velmora::Circuit fourier_circuit(py::handle qubit_list, bool with_swap_layer) {
    require_exact_list(qubit_list, "qubit_list");
    if (PyList_GET_SIZE(qubit_list.ptr()) == 0) (ErrorText() << "量子比特列表不能为空").raise(PyExc_ValueError);
    // Takes strong references to the elements, so the size estimated below is the size that is
    // built.
    const QubitRegister reg = QubitRegister::checked(qubit_list);
    // n (n + 1) / 2 gates, and the copies that callers (the comparators: the
    // transform, its inverse, their sums) make of them.
    const double n = static_cast<double>(reg.size());
    // The n / 2 term covers the swap layer and is counted even when that is left out; the factor 4
    // allows for the copies. Four qubits give 4 * (10 + 2) = 48 gates. Working in double avoids
    // integer wrap-around, and the test must come before the first append to be of use.
    velmora::check_fits(4.0 * (n * (n + 1.0) / 2.0 + n / 2.0) * sizeof(Gate),
                        "a Fourier transform of " + std::to_string(reg.size()) + " qubits");
    velmora::Circuit circuit;
    append_fourier_phases(circuit, reg);
    if (with_swap_layer) append_swap_layer(circuit, reg);
    return circuit;
}

velmora::Circuit load_nonnegative_value(py::handle value, py::handle qubit_list) {
    require_exact_int(value, "value");
    require_exact_list(qubit_list, "qubit_list");
    if (is_negative_integer(value)) (ErrorText() << "仅支持非负整数，传入value=" << str_of(value)).raise(PyExc_ValueError);
    const QubitRegister reg = QubitRegister::checked(qubit_list);
    velmora::Circuit circuit;
    // The highest set bit decides how many qubits are needed: 10 is 1010 in binary, so qnum is 4.
    // Zero needs none and gives an empty circuit, but only after the list has passed its checks.
    const auto qnum = py::reinterpret_borrow<py::object>(value).attr("bit_length")().cast<size_t>();
    if (qnum == 0) return circuit;
    if (reg.size() < qnum)
        (ErrorText() << "量子比特数量不足（需要至少" << qnum << "个，实际传入" << reg.size() << "个）")
            .raise(PyExc_ValueError);
    // Little-endian bytes: bit k of the value is bit k % 8 of byte k / 8.
    const auto bytes = py::reinterpret_borrow<py::object>(value)
                           .attr("to_bytes")((qnum + 7) / 8, "little")
                           .cast<std::string>();
    // For 10 the single byte is 0x0A, so X goes on elements 1 and 3. The unsigned cast keeps a
    // byte of 0x80 or more from being sign-extended before the shift. reg.qubit is called for set
    // bits only, so an index too large for the framework raises nothing under a zero bit.
    for (size_t k = 0; k < qnum; ++k)
        if ((static_cast<unsigned char>(bytes[k / 8]) >> (k % 8)) & 1u)
            circuit.append(single_qubit_gate(GateKind::X, reg.qubit(k)));
    return circuit;
}

}  // namespace velmora_alg
