#include "python_ops.hpp"

#include <string>

#include "velmora/gate.hpp"
#include "velmora/memory.hpp"

namespace velmora_alg {

py::object checked(PyObject* result) {
    if (!result) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(result);
}

py::object wrap_unless_sized(py::handle obj) {
    // PyObject_HasAttrString swallows every error of the lookup, as the
    // comparators' presence test does.
    if (PyObject_HasAttrString(obj.ptr(), "__len__")) return py::reinterpret_borrow<py::object>(obj);
    py::list wrapped;
    wrapped.append(obj);
    return wrapped;
}

py::object wrap_unless_list(py::handle obj) {
    if (PyList_Check(obj.ptr())) return py::reinterpret_borrow<py::object>(obj);
    py::list wrapped;
    wrapped.append(obj);
    return wrapped;
}

py::object item(py::handle seq, Py_ssize_t index) {
    const py::object key = checked(PyLong_FromSsize_t(index));
    return checked(PyObject_GetItem(seq.ptr(), key.ptr()));
}

py::object slice_from(py::handle seq, Py_ssize_t start) {
    const py::object first = checked(PyLong_FromSsize_t(start));
    const py::object slice = checked(PySlice_New(first.ptr(), nullptr, nullptr));
    return checked(PyObject_GetItem(seq.ptr(), slice.ptr()));
}

size_t length(py::handle obj) {
    const Py_ssize_t n = PyObject_Length(obj.ptr());
    if (n < 0) throw py::error_already_set();
    return static_cast<size_t>(n);
}

bool truth(py::handle obj) {
    const int result = PyObject_IsTrue(obj.ptr());
    if (result < 0) throw py::error_already_set();
    return result != 0;
}

bool compare(py::handle a, py::handle b, int op) {
    // Through the result object, as `if a < b:` does: no identity shortcut.
    return truth(checked(PyObject_RichCompare(a.ptr(), b.ptr(), op)));
}

void check_chain_fits(size_t n) {
    velmora::check_fits(static_cast<double>(n) * 32.0 * sizeof(velmora::Gate),
                        "a comparison over a register of " + std::to_string(n) + " qubits");
}

py::object register_max(size_t n) {
    // Asked only by comparisons about to build a chain over the register: a
    // register too long for it is refused here, before 2**n is built (it
    // alone takes n / 8 bytes).
    check_chain_fits(n);
    const py::object one = checked(PyLong_FromLong(1));
    const py::object shift = checked(PyLong_FromSize_t(n));
    const py::object power = checked(PyNumber_Lshift(one.ptr(), shift.ptr()));
    return checked(PyNumber_Subtract(power.ptr(), one.ptr()));
}

bool is_nan(py::handle value) { return compare(value, value, Py_NE); }

py::list pair_list(py::handle a, py::handle b) {
    py::list out;
    out.append(a);
    out.append(b);
    return out;
}

py::object add(py::handle a, py::handle b) { return checked(PyNumber_Add(a.ptr(), b.ptr())); }
py::object subtract(py::handle a, py::handle b) { return checked(PyNumber_Subtract(a.ptr(), b.ptr())); }
py::object multiply(py::handle a, py::handle b) { return checked(PyNumber_Multiply(a.ptr(), b.ptr())); }
py::object true_divide(py::handle a, py::handle b) { return checked(PyNumber_TrueDivide(a.ptr(), b.ptr())); }

double to_double(py::handle obj) {
    if (PyFloat_CheckExact(obj.ptr())) return PyFloat_AS_DOUBLE(obj.ptr());
    const py::object f = checked(PyNumber_Float(obj.ptr()));
    return PyFloat_AS_DOUBLE(f.ptr());
}

py::object to_int(py::handle obj) { return checked(PyNumber_Long(obj.ptr())); }

py::object builtin_sum(py::handle iterable) {
    const py::object sum = py::module_::import("builtins").attr("sum");
    return checked(PyObject_CallOneArg(sum.ptr(), iterable.ptr()));
}

py::object make_class(const char* module, const char* name, py::tuple bases, py::dict namespace_) {
    namespace_["__module__"] = py::str(module);
    namespace_["__qualname__"] = py::str(name);
    const py::handle type_type(reinterpret_cast<PyObject*>(&PyType_Type));
    return type_type(py::str(name), bases, namespace_);
}

}  // namespace velmora_alg
