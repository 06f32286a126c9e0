// The perturbation optimiser of feature selection: a fixed number of
// simultaneous-perturbation steps, with numpy arithmetic on the caller's
// parameter vector and signs drawn from the generator the caller names.
#pragma once

#include <pybind11/pybind11.h>

namespace velmora_alg::brennik {

namespace py = pybind11;

// optimize(initial_params) of the optimiser `self` (its attributes
// objective_function, a, c, alpha, beta, max_iters are read as stored).
// The signs come from `choice`, called as numpy.random.choice is: numpy's
// global generator's for the public optimize(), the training run's own
// generator inside Feature_Selection.get_his_res.
//   ValueError "{a|c|alpha|beta} must be finite, got {value}", "c must be
//     positive, got {value}", "initial_params contains NaN or infinity"
//   OverflowError "... overflows double precision ..." (the shared loop)
// Returns (params, history).
py::tuple kettrin_optimize(py::handle self, py::handle initial_params, py::handle choice);

}  // namespace velmora_alg::brennik
