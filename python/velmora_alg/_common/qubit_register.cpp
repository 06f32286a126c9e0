#include "qubit_register.hpp"

#include <limits>

#include "arg_checks.hpp"
#include "convert.hpp"
#include "error_text.hpp"

namespace velmora_alg {

namespace {

constexpr velmora::Qubit refused_index = std::numeric_limits<velmora::Qubit>::max();

// The engine index of a non-negative integer element, or refused_index when
// the framework may refuse it (it then decides, with its own message).
velmora::Qubit engine_index(py::handle element) {
    if (!PyLong_Check(element.ptr())) return refused_index;
    int overflow = 0;
    const long long value = PyLong_AsLongLongAndOverflow(element.ptr(), &overflow);
    if (overflow != 0 || value < 0 || value > static_cast<long long>(velmora::max_qubit_index)) return refused_index;
    return static_cast<velmora::Qubit>(value);
}

}  // namespace

QubitRegister QubitRegister::checked(py::handle list) {
    QubitRegister reg;
    // The list is read live, as a Python loop reads it: the comparison of an
    // int subclass with 0 runs the caller's code.
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(list.ptr()); ++i) {
        const py::object element = py::reinterpret_borrow<py::object>(PyList_GET_ITEM(list.ptr(), i));
        if (!is_integer_element(element))
            (ErrorText() << "量子比特列表第" << i << "个元素必须为整数，而非" << type_text(element)).raise(PyExc_TypeError);
        if (is_negative_integer(element))
            (ErrorText() << "量子比特索引不能为负数，第" << i << "个元素为" << str_of(element)).raise(PyExc_ValueError);
    }
    const Py_ssize_t n = PyList_GET_SIZE(list.ptr());
    reg.elements_.reserve(n);
    reg.qubits_.reserve(n);
    for (Py_ssize_t i = 0; i < n; ++i) {
        py::handle element = PyList_GET_ITEM(list.ptr(), i);
        reg.elements_.push_back(py::reinterpret_borrow<py::object>(element));
        reg.qubits_.push_back(engine_index(element));
    }
    return reg;
}

velmora::Qubit QubitRegister::qubit(size_t k) const {
    const velmora::Qubit q = qubits_[k];
    if (q != refused_index) return q;
    return velmora::bind::to_qubit(elements_[k]);
}

}  // namespace velmora_alg
