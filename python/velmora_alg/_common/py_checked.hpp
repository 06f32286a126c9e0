// The result of a C API call that returns a new reference or NULL with an
// exception set, as an owned object or as that exception thrown.
#pragma once

#include <pybind11/pybind11.h>

namespace velmora_alg {

namespace py = pybind11;

inline py::object checked(PyObject* result) {
    if (!result) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(result);
}

// The truth value of obj, as an if statement reads it.
inline bool checked_truth(py::handle obj) {
    const int truth = PyObject_IsTrue(obj.ptr());
    if (truth < 0) throw py::error_already_set();
    return truth == 1;
}

}  // namespace velmora_alg
