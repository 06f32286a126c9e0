// The carry chain that int_comparator and interpolation_comparator walk over
// a register x against the bits b of a classical value. Position i writes
// into its target a function of x_i, the carry of position i - 1 and b_i, so
// that after position i the target holds the comparison of the low i + 1
// bits of x with those of the value.
#pragma once

#include <pybind11/pybind11.h>

#include <vector>

#include "velmora/circuit.hpp"

namespace velmora_alg::dorvane {

namespace py = pybind11;

enum class Chain {
    strict,      // low bits of x >  low bits of the value
    non_strict,  // low bits of x >= low bits of the value
    equality,    // low bits of x == low bits of the value
};

// The registers a chain reads: q_state (x), q_anc_cmp (the carries a[i]) and
// q_cmp = q_anc_cmp[-1], the result qubit; n = len(q_state).
struct ChainRegisters {
    py::handle q_state;
    py::handle q_anc_cmp;
    py::handle q_cmp;
    size_t n;
};

// ValueError naming the qubit when q_state shares one with the ancillas the
// chain uses (elements 0 .. n - 2 of q_anc_cmp and its last, the result).
// `state_name` is the caller's name of the register.
void require_separate_ancillas(const ChainRegisters& regs, const char* state_name = "q_state");

// The target of position i: a[0] for i = 0, a[i] for 1 <= i <= n - 2, and
// q_cmp for the last position when n >= 2.
py::object chain_target(const ChainRegisters& regs, size_t i);

// The steps of positions 1 .. n - 1, in order (element k is position k + 1).
// With carry c = a[i - 1] and target t:
//   strict, non-strict: b_i = 0 -> _qor(x_i, c, t)   (x_i OR c)
//                       b_i = 1 -> TOFFOLI(x_i, c, t) (x_i AND c)
//   equality:           b_i = 0 -> _zero_control(x_i, CNOT(c, t)), b_i = 1 -> TOFFOLI(x_i, c, t)
// Every step XORs its value into a target that is still |0>, and is its own
// inverse while its inputs hold the same values.
std::vector<velmora::Circuit> later_steps(Chain chain, const std::vector<unsigned char>& bits,
                                          const ChainRegisters& regs);

// Appends the steps of all positions, steps[0] (position 0) first.
void append_forward(velmora::Circuit& circuit, const std::vector<velmora::Circuit>& steps);

// Appends steps[n - 2], ..., steps[lowest] again: the carries of those
// positions return to |0> (positions are undone from the top down, so each
// step sees the inputs it saw on the way up); the last position is not
// repeated, so the result qubit keeps its value.
void append_uncompute(velmora::Circuit& circuit, const std::vector<velmora::Circuit>& steps, size_t lowest);

}  // namespace velmora_alg::dorvane
