// The kernel's feature map: two repetitions of a Hadamard layer, a phase by
// twice each feature and an entangling phase on qubits 0 and 1, built gate by
// gate from the caller's objects with the interpreter's arithmetic and the
// framework factories' conversions, so that errors are those of the same
// steps written in Python.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>

#include "velmora/circuit.hpp"
#include "velmora/types.hpp"

namespace velmora_alg::halvix {

namespace py = pybind11;

// The most qubits a feature map is built over. Far beyond anything a state
// vector can hold; it only stops sequences that never end (ranges, objects
// that claim any length) from growing a circuit without bound.
inline constexpr std::uint64_t max_feature_qubits = std::uint64_t{1} << 16;

// Where the builders read qubit indices from: the caller's qlist (anything
// indexable), or the list QProg(n).qubits() would return, [0, ..., n-1],
// without making it.
class QubitSource {
public:
    static QubitSource of_sequence(py::handle qlist);
    static QubitSource of_program(velmora::Qubit n_qubits);

    // qlist[i], with the sequence's own errors; IndexError "list index out of
    // range" past the end of a program's qubits.
    py::object item(std::uint64_t i) const;

private:
    py::object sequence_;          // the caller's qlist, or none for a program's qubits
    velmora::Qubit n_qubits_ = 0;
};

// The number of iterations of range(n_qbits): TypeError as range() raises it
// for an object without __index__; 0 for a negative count; a count beyond
// what fits is kept as the largest value (the builders stop long before).
std::uint64_t loop_count(py::handle n_qbits);

// U(x) without its closing CNOT(q[0], q[1]): 4n + 5 gates appended to circuit.
void append_forward_half(velmora::Circuit& circuit, const QubitSource& q, std::uint64_t n, py::handle x);

// U(y)† without its opening CNOT(q[0], q[1]): 4n + 5 gates appended to circuit.
void append_inverse_half(velmora::Circuit& circuit, const QubitSource& q, std::uint64_t n, py::handle y);

// _build_circuit(qlist, n_qbits, weights_x, weights_y): U(x) then U(y)†, 8n + 10 gates.
velmora::Circuit build_kernel_circuit(py::handle qlist, py::handle n_qbits, py::handle weights_x, py::handle weights_y);

// _run_circuit(n_qbits, weights_x, weights_y): the counts of 1024 shots of that
// circuit with every qubit k measured into classical bit k.
py::dict run_kernel_circuit(py::handle n_qbits, py::handle weights_x, py::handle weights_y);

// The shots of one kernel entry.
inline constexpr std::uint64_t kernel_shots = 1024;

}  // namespace velmora_alg::halvix
