// Amplitude encoding: a circuit of ordinary gates preparing a given state.
#pragma once

#include <span>

#include "velmora/circuit.hpp"

namespace velmora {

// A circuit that maps |0...0> to sum_k v[k] |k> exactly (global phase
// included), bit b of k on qubits[b]. Throws std::invalid_argument when
// v.size() != 2^qubits.size() or |v| differs from 1 by more than 1e-8.
Circuit amplitude_encode(std::span<const Qubit> qubits, std::span<const Complex> v);

}  // namespace velmora
