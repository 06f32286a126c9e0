// The perturbation optimiser of feature selection: a fixed number of
// simultaneous-perturbation steps, with numpy arithmetic on the caller's
// parameter vector and signs drawn from numpy's global generator.
#pragma once

#include <pybind11/pybind11.h>

namespace velmora_alg::brennik {

namespace py = pybind11;

// optimize(initial_params) of the optimiser `self` (its attributes
// objective_function, a, c, alpha, beta, max_iters are read as stored).
// Returns (params, history).
py::tuple kettrin_optimize(const py::module_& np, py::handle self, py::handle initial_params);

}  // namespace velmora_alg::brennik
