// The state vector of n qubits, qubit 0 the least significant bit of an index.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "velmora/circuit.hpp"

namespace velmora {

// Throws std::length_error (with a readable message) when 2^n amplitudes and
// a working buffer of the same size do not fit in this machine's memory,
// before anything is allocated.
void check_state_fits(Qubit n_qubits);

// The same for `copies` states of n qubits at once (an evolved copy beside
// its original and the working room of the run, an exported array), checked
// before the copy is made.
void check_state_copies_fit(Qubit n_qubits, int copies);

class StateVector {
public:
    explicit StateVector(Qubit n_qubits);   // |0...0>

    Qubit n_qubits() const { return n_qubits_; }
    Index size() const { return Index{1} << n_qubits_; }
    std::span<Complex> amplitudes() { return {data_.get(), size()}; }
    std::span<const Complex> amplitudes() const { return {data_.get(), size()}; }

    StateVector(const StateVector& other);
    StateVector& operator=(const StateVector& other);
    StateVector(StateVector&&) noexcept = default;
    StateVector& operator=(StateVector&&) noexcept = default;

    // Throws std::invalid_argument when a gate names a qubit >= n_qubits();
    // a circuit is checked whole before any of it is applied.
    void apply(const Gate& gate);
    void apply(const Circuit& circuit);

    // |amplitude|^2 of every basis state.
    std::vector<double> probabilities() const;

private:
    // Amplitudes live in 64-byte aligned storage that is written (and so
    // placed in memory) by the threads that later work on it.
    struct FreeAligned {
        void operator()(Complex* p) const;
    };
    static std::unique_ptr<Complex[], FreeAligned> allocate(Index size);

    void check_width(const Gate& gate) const;

    Qubit n_qubits_;
    std::unique_ptr<Complex[], FreeAligned> data_;
};

// Marginal distribution of `qubits` (first listed qubit = bit 0 of the outcome)
// from the full distribution `probs` over n qubits.
std::vector<double> marginal(std::span<const double> probs, std::span<const Qubit> qubits);

}  // namespace velmora
