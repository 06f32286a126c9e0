// The training plots of feature selection, drawn with the module's pyplot.
#pragma once

#include <pybind11/pybind11.h>

namespace velmora_alg::brennik {

namespace py = pybind11;

// A bar per key of `dic`, in order, the first largest value in red and the
// others in blue; then plt.show() and plt.clf().
void plot_bar(const py::object& plt, py::handle dic);

// The line through (i, los[i - 1]) for i = 1 .. len(los); then plt.show() and plt.clf().
void plot_loss(const py::object& plt, py::handle los);

}  // namespace velmora_alg::brennik
