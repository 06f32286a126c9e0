// Small pieces of interpreter behaviour that the module's Python-facing code
// goes through (unpacking, subscription, ==), each a C API call.
#pragma once

#include <pybind11/pybind11.h>

#include <utility>

namespace velmora_alg::tarnel {

namespace py = pybind11;

// The new reference a C API call returned, or its pending exception thrown.
py::object checked(PyObject* result);

// `a, b = obj`, with the interpreter's errors ("cannot unpack non-iterable
// int object", "not enough values to unpack (expected 2, got 1)", "too many
// values to unpack (expected 2)").
std::pair<py::object, py::object> unpack_pair(py::handle obj);

// obj[key] for an integer key.
py::object item(py::handle obj, long key);

// `a == value` as an if statement reads it.
bool equals(py::handle a, long value);

}  // namespace velmora_alg::tarnel
