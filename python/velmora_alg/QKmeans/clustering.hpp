// Selvaro's clustering loop: k-means whose assignment step measures every
// row against every centroid by a swap test.
#pragma once

#include <pybind11/pybind11.h>

namespace velmora_alg::selvaro {

namespace py = pybind11;

// Passes that may restart from new centroids in one fit before it gives up.
inline constexpr int max_restarts = 1000;

// The line a fit prints, once, when some pass left a cluster without rows;
// the number of restarts follows it in brackets.
inline constexpr const char* restart_line = "CALCULATE ERROR!RECALCULATE!";

// ValueError unless K, when a real number, is finite and at least 1; and
// unless tol, when a real number, is finite and not negative. Other types
// fail where they are used.
void check_cluster_count(py::handle k);
void check_tolerance(py::handle tol);

// Selvaro.fit(data) for self (with attributes K and tol); module_globals
// holds the module body's imports (np, deepcopy, pi). Returns the tuple
// (centers, labels or None).
py::object fit(py::handle self, py::handle data, const py::dict& module_globals);

}  // namespace velmora_alg::selvaro
