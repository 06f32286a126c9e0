// Small steps of the interpreter's evaluation done through the C API, with
// every NULL result turned into the pending Python exception.
#pragma once

#include <pybind11/pybind11.h>

namespace velmora_alg {

namespace py = pybind11;

// The new reference a C API call returned, or its pending exception thrown
// as py::error_already_set.
inline py::object checked(PyObject* result) {
    if (!result) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(result);
}

// seq[i] with i a Python int, as the interpreter evaluates it (lists, numpy
// arrays and mappings alike, with their own errors).
inline py::object item(py::handle seq, Py_ssize_t i) {
    const py::object index = checked(PyLong_FromSsize_t(i));
    return checked(PyObject_GetItem(seq.ptr(), index.ptr()));
}

// len(obj).
inline Py_ssize_t length(py::handle obj) {
    const Py_ssize_t n = PyObject_Size(obj.ptr());
    if (n < 0) throw py::error_already_set();
    return n;
}

}  // namespace velmora_alg
