// Conversions from Python arguments to engine values, shared by the binding
// modules of velmora3. They raise TypeError / ValueError with clear texts.
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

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

// One qubit, or a sequence (list, tuple, array, ...) of qubits.
inline std::vector<Qubit> to_qubits(py::handle obj, const char* what = "qubit index") {
    std::vector<Qubit> out;
    if (is_single_index(obj)) {
        out.push_back(to_qubit(obj, what));
        return out;
    }
    if (PyUnicode_Check(obj.ptr()) || !PySequence_Check(obj.ptr()))
        throw py::type_error(std::string("expected a qubit index or a list of them, not ") +
                             type_name(obj));
    const py::sequence seq = py::reinterpret_borrow<py::sequence>(obj);
    out.reserve(seq.size());
    for (py::handle item : seq) out.push_back(to_qubit(item, what));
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
