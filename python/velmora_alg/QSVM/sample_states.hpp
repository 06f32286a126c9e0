// The encoded state of each sample, simulated once per sample instead of once
// per kernel entry.
//
// The circuit of an entry (x, y) is W(x) V(y), W the feature map of x without
// its closing CNOT and V its inverse for y without the opening one (the two
// cancel). Its all-zero amplitude is <0|V(y) W(x)|0> = <V(y)†0 | W(x)0>, the
// overlap of one state per sample: W(x)|0> for a row used as x, V(y)†|0> for
// a row used as y. Only q[0] and q[1] are entangled; every other qubit gets
// single-qubit gates alone, so each state is stored as its two-qubit factor
// and one single-qubit factor per further qubit, 2n + 2 amplitudes in all,
// each factor simulated by the engine.
#pragma once

#include <pybind11/pybind11.h>

#include <complex>
#include <cstdint>
#include <vector>

#include "feature_map.hpp"
#include "velmora/types.hpp"

namespace velmora_alg::halvix {

namespace py = pybind11;

// The factored state of U(x)|0...0> (or of the inverse half's adjoint on |0>)
// for n >= 2 qubits: amplitudes of q[0], q[1] first (4), then 2 per qubit
// q[2] .. q[n-1].
std::vector<velmora::Complex> factored_state(const velmora::Circuit& half, velmora::Qubit n_qubits, bool inverse);

// |<b|a>|^2 of two factored states of the same width.
double squared_overlap(const velmora::Complex* a, const velmora::Complex* b, std::size_t width);

// The states of the rows of one sample matrix, each built on first use. A
// row whose gates cannot be built keeps the exception it raised, to be raised
// when (and only when) an entry that needs that row comes to run.
class SampleStates {
public:
    // rows: number of rows; inverse: whether the rows play y (the inverse half).
    SampleStates(py::handle samples, Py_ssize_t rows, bool inverse);

    // Builds row r's state if not yet done; false when building it raised.
    bool ensure(Py_ssize_t r, const QubitSource& q, velmora::Qubit n_qubits);
    const velmora::Complex* state(Py_ssize_t r) const { return states_[r].data(); }
    // Raises the exception that building row r raised.
    [[noreturn]] void raise_error(Py_ssize_t r) const;

    // Row r of the sample matrix, samples[r], made once.
    py::object row(Py_ssize_t r);

private:
    py::object samples_;
    bool inverse_;
    std::vector<py::object> rows_;
    std::vector<std::uint8_t> status_;   // 0 not built, 1 built, 2 failed
    std::vector<std::vector<velmora::Complex>> states_;
    std::vector<py::object> errors_;
};

}  // namespace velmora_alg::halvix
