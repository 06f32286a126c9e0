/*
 * Refuses a request whose estimated size in bytes exceeds the engine's budget. A caller that knows
 * the size uses require_memory directly, while require_array_memory first estimates the element
 * count of a Python object by following its first items downwards. Nothing is converted or
 * allocated as an array on the way.
 */
#include "memory_budget.hpp"

#include <cstdio>

#include <pybind11/numpy.h>

#include "error_text.hpp"
#include "velmora/memory.hpp"

namespace velmora_alg {

void require_memory(double bytes, const char* what) {
    // Written as a negated comparison, so a NaN size returns here and raises nothing.
    if (!(bytes > velmora::memory_budget_bytes())) return;
    char gib[64];
    std::snprintf(gib, sizeof gib, "%.3g", bytes / (1ull << 30));
    (ErrorText() << what << " needs " << gib << " GiB, more than this machine's memory allows")
        .raise(PyExc_MemoryError);
}

double array_values_estimate(py::handle obj) {
    constexpr int max_depth = 64;   // numpy's limit on dimensions
    double values = 1.0;
    py::object current = py::reinterpret_borrow<py::object>(obj);
    for (int depth = 0; depth < max_depth; ++depth) {
        PyObject* p = current.ptr();
        if (py::isinstance<py::array>(current)) {
            return values * static_cast<double>(py::reinterpret_borrow<py::array>(current).size());
        }
        if (PyUnicode_Check(p) || PyBytes_Check(p) || !PySequence_Check(p)) return values;
        const Py_ssize_t n = PyObject_Size(p);
        if (n < 0) {
            PyErr_Clear();
            return values;
        }
        values *= static_cast<double>(n);
        // An empty level has no first item to follow. For [[1, 2, 3], [4, 5, 6]] the product goes
        // 2, then 6, and the walk stops at the integer 1.
        if (n == 0) return values;
        PyObject* first = PySequence_GetItem(p, 0);
        if (!first) {
            PyErr_Clear();
            return values;
        }
        current = py::reinterpret_steal<py::object>(first);
    }
    return values;
}

void require_array_memory(py::handle obj, double bytes_per_value, const char* what) {
    require_memory(bytes_per_value * array_values_estimate(obj), what);
}

}  // namespace velmora_alg
