// Centring the data and forming its scatter matrix, with numpy.
#pragma once

#include <pybind11/pybind11.h>

namespace velmora_alg::tarnel {

namespace py = pybind11;

struct CentredData {
    py::object norm_x;             // x less its column means
    py::object covariance_matrix;  // norm_x.T @ norm_x, not divided by the sample count
};

// (n_samples, n_features) = x.shape; mean[i] = np.mean(x[:, i]);
// norm_x = x - mean; covariance_matrix = np.dot(norm_x.T, norm_x).
// An x without a shape raises AttributeError, a shape of other than two
// entries the interpreter's unpacking error; numpy's errors propagate.
CentredData centre(py::handle x);

}  // namespace velmora_alg::tarnel
