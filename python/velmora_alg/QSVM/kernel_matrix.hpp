// QuantumKernel_tessik.evaluate: the kernel matrix of two sample sets.
#pragma once

#include <pybind11/pybind11.h>

namespace velmora_alg::halvix {

namespace py = pybind11;

// The value of an entry whose run gave no all-zero shot.
inline constexpr double floor_value = 0.0001;

// evaluate(self, x_vec, y_vec=None): self supplies _n_qbits and _batch_size,
// read as attributes when the steps that use them come.
py::object evaluate_kernel(py::handle self, py::handle x_vec, py::handle y_vec);

}  // namespace velmora_alg::halvix
