// Small pieces of Python behaviour done through the C API, with the
// interpreter's own answers and errors, for a module's arguments
// where the result must be exactly what the interpreter would give.
#pragma once

#include <pybind11/pybind11.h>

namespace velmora_alg {

namespace py = pybind11;

// The new reference a C API call returned, or its pending exception thrown
// as py::error_already_set.
py::object checked_result(PyObject* result);

// obj[index] with an int index (negative indices as the object treats them).
py::object item_at(py::handle obj, Py_ssize_t index);

// `a <op> b` for op one of Py_LT, Py_LE, Py_GT, Py_GE, Py_EQ, Py_NE, read as
// an if statement reads it (bool() of the comparison's result).
bool compare_objects(py::handle a, py::handle b, int op);

// isinstance(obj, numbers.Real): int, bool, float and numpy's real scalars.
bool is_real_number(py::handle obj);

}  // namespace velmora_alg
