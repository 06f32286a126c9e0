// k_kernel: the matrix of fidelities dist(X[i], Y[j]).
#pragma once

#include <pybind11/pybind11.h>

namespace velmora_alg::wendix {

namespace py = pybind11;

// The class's own dist and cir_real function objects. While an object's
// self.dist and self.cir_real are these, k_kernel encodes each sample once and
// takes the fidelities as overlaps of the encoded states, which equals one run
// per entry up to rounding. Otherwise (a subclass or an instance replaced
// them) it calls self.dist(X[i], Y[j]) for every entry, as the loop reads.
struct OwnMethods {
    py::object dist;
    py::object cir_real;
};

// A new float64 array of shape (len(X), len(Y)); entry (i, j) is the fidelity
// of X[i] and Y[j]. Samples are read in the loop's order (X[i] and Y[j]
// before their values), each once; errors propagate as dist raises them.
// MemoryError before anything is allocated for a matrix that cannot fit.
py::object kernel_matrix(py::handle self, py::handle X, py::handle Y, const OwnMethods& own);

}  // namespace velmora_alg::wendix
