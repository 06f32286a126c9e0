/*
 * Wraps C API calls so that failure surfaces as a thrown Python exception: a null or negative
 * result throws, and otherwise the caller gets an owned object or a bool.
 */
#include "python_calls.hpp"

namespace velmora_alg {

py::object checked_result(PyObject* result) {
    if (!result) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(result);
}

py::object item_at(py::handle obj, Py_ssize_t index) {
    const py::object key = checked_result(PyLong_FromSsize_t(index));
    return checked_result(PyObject_GetItem(obj.ptr(), key.ptr()));
}

bool compare_objects(py::handle a, py::handle b, int op) {
    const int answer = PyObject_RichCompareBool(a.ptr(), b.ptr(), op);
    if (answer < 0) throw py::error_already_set();
    return answer == 1;
}

// Ints (bool included) and floats are answered without importing numbers; other objects go through
// the abstract class, which also accepts types registered with it.
bool is_real_number(py::handle obj) {
    if (PyLong_Check(obj.ptr()) || PyFloat_Check(obj.ptr())) return true;
    const py::object real = py::module_::import("numbers").attr("Real");
    const int answer = PyObject_IsInstance(obj.ptr(), real.ptr());
    if (answer < 0) throw py::error_already_set();
    return answer == 1;
}

}  // namespace velmora_alg
