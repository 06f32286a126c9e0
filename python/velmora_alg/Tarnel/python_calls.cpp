/*
 * Turns the C API's null and negative results into thrown py::error_already_set and its new
 * references into owning py::object values. checked holds that rule for item and equals, while
 * unpack_pair applies it by hand because it replaces or sets some messages itself. The caller must
 * hold the GIL, and the Python error must still be pending at the throw, since the exception
 * object takes it over.
 */
#include "python_calls.hpp"

#include <string>

namespace velmora_alg::tarnel {

py::object checked(PyObject* result) {
    if (!result) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(result);
}

namespace {

// The next item of an iterator, or a null object once it is exhausted.
py::object next_item(py::handle iterator) {
    PyObject* value = PyIter_Next(iterator.ptr());
    // PyIter_Next returns null both at the end and on failure; the pending error tells the two
    // apart.
    if (!value && PyErr_Occurred()) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(value);
}

}  // namespace

std::pair<py::object, py::object> unpack_pair(py::handle obj) {
    PyObject* raw = PyObject_GetIter(obj.ptr());
    if (!raw) {
        // The interpreter rewords only the error of a type that cannot iterate at all.
        if (!PyErr_ExceptionMatches(PyExc_TypeError) || Py_TYPE(obj.ptr())->tp_iter || PySequence_Check(obj.ptr()))
            throw py::error_already_set();
        PyErr_Clear();
        std::string type = Py_TYPE(obj.ptr())->tp_name;
        if (type.size() > 200) type.resize(200);
        const std::string message = "cannot unpack non-iterable " + type + " object";
        PyErr_SetString(PyExc_TypeError, message.c_str());
        throw py::error_already_set();
    }
    const py::object iterator = py::reinterpret_steal<py::object>(raw);
    py::object first = next_item(iterator);
    // A null first skips the second fetch, so an empty input reports "got 0" and a one-item input
    // "got 1".
    py::object second = first ? next_item(iterator) : py::object();
    if (!second) {
        const std::string message = "not enough values to unpack (expected 2, got " + std::to_string(first ? 1 : 0) + ")";
        PyErr_SetString(PyExc_ValueError, message.c_str());
        throw py::error_already_set();
    }
    // Excess is found by fetching a third item, so even an endless iterator is refused after three
    // steps.
    if (next_item(iterator)) {
        PyErr_SetString(PyExc_ValueError, "too many values to unpack (expected 2)");
        throw py::error_already_set();
    }
    return {std::move(first), std::move(second)};
}

py::object item(py::handle obj, long key) {
    const py::object index = checked(PyLong_FromLong(key));
    return checked(PyObject_GetItem(obj.ptr(), index.ptr()));
}

bool equals(py::handle a, long value) {
    const py::object other = checked(PyLong_FromLong(value));
    const int result = PyObject_RichCompareBool(a.ptr(), other.ptr(), Py_EQ);
    if (result < 0) throw py::error_already_set();
    return result == 1;
}

}  // namespace velmora_alg::tarnel
