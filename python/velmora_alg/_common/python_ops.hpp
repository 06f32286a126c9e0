// The pieces of Python behaviour that the algorithm modules' arguments go through:
// registers are any sized, indexable objects, values any numbers, and the
// answers must be the interpreter's (its len(), indexing, comparisons and
// their errors), so each is a C API call, never a re-implementation.
#pragma once

#include <pybind11/pybind11.h>

#include <utility>

namespace velmora_alg {

namespace py = pybind11;

// The new reference a C API call returned, or its pending exception thrown
// as py::error_already_set.
py::object checked(PyObject* result);

// obj itself when it has an attribute __len__ (a lookup that raises counts
// as none), else the new list [obj].
py::object wrap_unless_sized(py::handle obj);

// [obj] unless obj is an instance of list (subclasses included).
py::object wrap_unless_list(py::handle obj);

// seq[index], with the interpreter's handling of negative indices.
py::object item(py::handle seq, Py_ssize_t index);

// obj[:, column], as numpy reads it for a two-dimensional array.
py::object column_of(py::handle obj, Py_ssize_t column);

// seq[start:].
py::object slice_from(py::handle seq, Py_ssize_t start);

// len(obj).
size_t length(py::handle obj);

// bool(obj).
bool truth(py::handle obj);

// `a <op> b` for op one of Py_LT, Py_LE, Py_GT, Py_GE, Py_EQ, Py_NE, as an if
// statement reads it.
bool compare(py::handle a, py::handle b, int op);

// The same comparison through PyObject_RichCompareBool, as `in`, list.index
// and == between containers' items read it: an object is equal to itself
// (and not unequal) without its __eq__ being called.
bool compare_bool(py::handle a, py::handle b, int op);

// isinstance(obj, numbers.Real): int, bool, float and numpy's real scalars.
bool is_real_number(py::handle obj);

// `a, b = obj`, with the interpreter's errors ("cannot unpack non-iterable
// int object", "not enough values to unpack (expected 2, got 1)", "too many
// values to unpack (expected 2)").
std::pair<py::object, py::object> unpack_pair(py::handle obj);

// Refuses (ValueError naming the size) a register of n qubits whose chain
// of comparison steps, a few dozen gates per qubit forward and back, would
// not fit in memory.
void check_chain_fits(size_t n);

// 2**n - 1 as an exact Python int, after check_chain_fits(n).
py::object register_max(size_t n);

// `value != value`: true for NaN (float, numpy), false for ordinary numbers.
bool is_nan(py::handle value);

// [a, b] as a new list.
py::list pair_list(py::handle a, py::handle b);

// The interpreter's binary operators: a + b, a - b, a * b, a / b.
py::object add(py::handle a, py::handle b);
py::object subtract(py::handle a, py::handle b);
py::object multiply(py::handle a, py::handle b);
py::object true_divide(py::handle a, py::handle b);

// pow(a, b), the interpreter's a ** b.
py::object power(py::handle a, py::handle b);

// float(obj) as a double; whatever float() raises propagates.
double to_double(py::handle obj);

// int(obj) as a Python int.
py::object to_int(py::handle obj);

// sum(iterable), the built-in, starting from the integer 0.
py::object builtin_sum(py::handle iterable);

}  // namespace velmora_alg
