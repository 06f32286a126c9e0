// The sparse amplitude encoder behind QSpare_Code: the constructor's checks
// and attributes, the top-n selection, the basis transforms, the preparation
// circuit and its simulation. Each function takes the instance and the
// caller's arguments as they came and raises Python exceptions.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "velmora/circuit.hpp"

namespace velmora_alg::pimbrel {

namespace py = pybind11;

// The Python callables the transforms are defined by (SymPy's fwht, SciPy's
// fft) and the class's own methods, which quantum_cir and Quantum_Res call
// directly unless an instance or a subclass overrides them.
struct Collaborators {
    py::object fwht;
    py::object fft;
    py::object transform_method;
    py::object select_method;
    py::object circuit_method;
};

// QSpare_Code.__init__: checks prob_list and sets prob, qubits_num, amp, cut
// and mode on self, in that order, once every check passed.
void construct(py::handle self, py::handle prob_list, py::handle cut_length, py::handle mode);

// select_top_n_complex_numbers: a copy of arr in which only the n entries of
// largest magnitude keep their values. Ties at the boundary go to the lower
// index; NaN magnitudes rank above every number.
py::array keep_largest(py::handle arr, py::handle n);

// Transform: the coefficients of amp in the basis self.mode names.
py::array transform(const Collaborators& with, py::handle self, py::handle amp);

// quantum_cir: the circuit preparing the sparse approximation of self.amp.
velmora::Circuit preparation_circuit(const Collaborators& with, py::handle self, py::handle qubits);

// Quantum_Res: the outcome probabilities of the preparation circuit.
py::list simulated_probabilities(const Collaborators& with, py::handle self);

}  // namespace velmora_alg::pimbrel
