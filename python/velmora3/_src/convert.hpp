// Conversions from Python arguments to engine values, shared by the binding
// modules of velmora3. They raise TypeError / ValueError with clear texts.
#pragma once

#include <pybind11/pybind11.h>

#include <algorithm>
#include <string>
#include <vector>

#include "velmora/memory.hpp"
#include "velmora/types.hpp"

namespace velmora::bind {

namespace py = pybind11;

// The name of obj's type, for error messages ("float", "str").
inline std::string type_name(py::handle obj) { return py::str(py::type::handle_of(obj).attr("__name__")); }

// An integer qubit (or classical-bit) index: int, bool or any object with
// __index__ (numpy integers); never a float.
inline Qubit to_qubit(py::handle obj, const char* what = "qubit index") {
    if (PyFloat_Check(obj.ptr()) || !PyIndex_Check(obj.ptr()))
        throw py::type_error(std::string(what) + " must be an integer, not " +
                             type_name(obj));
    const py::int_ value = py::reinterpret_steal<py::int_>(PyNumber_Index(obj.ptr()));
    if (!value) throw py::error_already_set();
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
    if (overflow < 0 || (overflow == 0 && v < 0))
        throw py::value_error(std::string(what) + " must be non-negative, got " + std::string(py::str(value)));
    if (overflow > 0 || v > static_cast<long long>(max_qubit_index))
        throw py::value_error(std::string(what) + " " + std::string(py::str(value)) + " is too large");
    return static_cast<Qubit>(v);
}

// True for a single integer index. numpy arrays define __index__ too (it fails
// unless they hold one element), so anything with a length is a list instead.
inline bool is_single_index(py::handle obj) {
    return PyIndex_Check(obj.ptr()) && !PyFloat_Check(obj.ptr()) && !PySequence_Check(obj.ptr());
}

// One qubit, or a sequence (list, tuple, numpy array, range, array.array, ...)
// of qubits. Items are fetched one at a time and each is held by a strong
// reference while it is converted: many sequences create their items on
// access (numpy rows and scalars, a range's large ints), so a borrowed handle
// would point at freed memory.
inline std::vector<Qubit> to_qubits(py::handle obj, const char* what = "qubit index") {
    std::vector<Qubit> out;
    if (is_single_index(obj)) {
        out.push_back(to_qubit(obj, what));
        return out;
    }
    if (PyUnicode_Check(obj.ptr()) || PyBytes_Check(obj.ptr()) || PyByteArray_Check(obj.ptr()) ||
        !PySequence_Check(obj.ptr()))
        throw py::type_error(std::string("expected a qubit index or a list of them, not ") +
                             type_name(obj));
    const Py_ssize_t n = PySequence_Size(obj.ptr());
    if (n < 0) throw py::error_already_set();
    // More indices than there are valid qubits cannot all be distinct and valid;
    // refused before anything grows with the claimed length.
    if (static_cast<size_t>(n) > size_t{max_qubit_index} + 1)
        throw py::value_error("a list of " + std::to_string(n) + " items (" + what + ") is longer than any valid one (at most " +
                              std::to_string(size_t{max_qubit_index} + 1) + ")");
    check_fits(static_cast<double>(n) * sizeof(Qubit), "a list of " + std::to_string(n) + " indices");
    // A lying __len__ must not reserve memory the items never fill.
    out.reserve(std::min<size_t>(static_cast<size_t>(n), 4096));
    for (Py_ssize_t k = 0; k < n; ++k) {
        const py::object item = py::reinterpret_steal<py::object>(PySequence_GetItem(obj.ptr(), k));
        if (!item) throw py::error_already_set();
        out.push_back(to_qubit(item, what));
    }
    return out;
}

// True for complex numbers that are not real. numpy's complex scalars are not
// Python complex objects but do convert to float (dropping the imaginary part
// with only a warning), so they are recognised through the numbers ABCs.
inline bool is_nonreal_complex(py::handle obj) {
    if (PyComplex_Check(obj.ptr())) return true;
    if (PyLong_Check(obj.ptr())) return false;
    const py::module_ numbers = py::module_::import("numbers");
    return py::isinstance(obj, numbers.attr("Complex")) && !py::isinstance(obj, numbers.attr("Real"));
}

// Any real number: int, float, numpy scalars, objects with __float__.
inline double to_angle(py::handle obj) {
    if (PyFloat_Check(obj.ptr())) return PyFloat_AS_DOUBLE(obj.ptr());
    if (PyUnicode_Check(obj.ptr()) || PyBytes_Check(obj.ptr()) || is_nonreal_complex(obj))
        throw py::type_error("an angle must be a real number, not " +
                             type_name(obj));
    const double v = PyFloat_AsDouble(obj.ptr());
    if (v == -1.0 && PyErr_Occurred()) throw py::error_already_set();
    return v;
}

}  // namespace velmora::bind
