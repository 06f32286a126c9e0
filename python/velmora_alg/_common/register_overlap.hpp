// Builders that take two or more registers write each register's role into
// its own qubits: a qubit listed in two registers would be both the number
// compared and a carry, say, and the circuit would compute something else
// without a word. Such registers are refused before any gate is built.
#pragma once

#include <pybind11/pybind11.h>

#include <initializer_list>
#include <vector>

namespace velmora_alg {

namespace py = pybind11;

// The qubits a builder uses from one of its registers, under the register's
// parameter name. Elements that are not integers are skipped: the gate that
// receives them refuses them with its own error.
class UsedQubits {
public:
    explicit UsedQubits(const char* name) : name_(name) {}

    // Elements reg[first], ..., reg[stop - 1], read by the interpreter's
    // indexing (a stop past the end stops at the end). A register of more
    // than 65536 elements is not read: the builder refuses its size.
    UsedQubits& elements(py::handle reg, Py_ssize_t first, Py_ssize_t stop);
    // Every element of reg.
    UsedQubits& all(py::handle reg);
    // The single element reg[index] (negative indices count from the end).
    UsedQubits& element(py::handle reg, Py_ssize_t index);

    const char* name() const { return name_; }
    const std::vector<long long>& qubits() const { return qubits_; }

private:
    void add(py::handle element);

    const char* name_;
    std::vector<long long> qubits_;
};

// ValueError "{first} and {second} share qubit {q}: the registers of one
// circuit must not overlap", for the first qubit that two of the registers,
// in the order given, both use.
void require_disjoint(std::initializer_list<const UsedQubits*> registers);

}  // namespace velmora_alg
