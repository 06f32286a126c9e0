// tarnel: quantum principal component analysis of two-feature data.
#pragma once

#include <pybind11/pybind11.h>

namespace velmora_alg::tarnel {

namespace py = pybind11;

// Centres sample_A, estimates the principal direction with the phase
// estimation, transition and flag circuits on the engine (a preliminary run,
// then 8192 shots), and returns the centred data projected onto it (k == 1)
// or the centred data itself (k == 2).
py::object principal_components(py::handle sample_A, py::handle k);

}  // namespace velmora_alg::tarnel
