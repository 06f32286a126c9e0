// Argument tests shared by the algorithm modules, with the texts callers see.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace velmora_alg {

namespace py = pybind11;

// The name of obj's type as the interpreter holds it (its tp_name: "tuple",
// "NoneType", "numpy.ndarray", "collections.OrderedDict"), cut at 200
// characters like the interpreter's own "%.200s" messages.
std::string type_name(py::handle obj);

// str(type(obj)), for example "<class 'str'>".
py::str type_text(py::handle obj);

// str(obj); whatever str() raises propagates.
py::str str_of(py::handle obj);

// Raises TypeError "Argument '{name}' has incorrect type (expected {expected},
// got {type name})" unless obj's type is exactly `expected`: a subclass (bool
// for int, OrderedDict for dict) and None are refused.
void require_exact_type(py::handle obj, PyTypeObject* expected, const char* name);

inline void require_exact_list(py::handle obj, const char* name) { require_exact_type(obj, &PyList_Type, name); }
inline void require_exact_int(py::handle obj, const char* name) { require_exact_type(obj, &PyLong_Type, name); }
inline void require_exact_dict(py::handle obj, const char* name) { require_exact_type(obj, &PyDict_Type, name); }

// An integer element: an instance of int, subclasses (bool) included; never a
// float, a numpy scalar, a string or None.
inline bool is_integer_element(py::handle obj) { return PyLong_Check(obj.ptr()); }

// `obj < 0` for an integer element, as the interpreter answers it: int and bool
// by their sign (any size), other int subclasses through their own comparison,
// whose errors propagate.
bool is_negative_integer(py::handle obj);

}  // namespace velmora_alg
