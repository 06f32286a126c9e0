// The swap test between two single-qubit states, on the engine alone (no
// Python here): the three-qubit program itself, and the ancilla's 1-count
// drawn straight from the exact overlap of the two states, which has the
// same distribution as the count the program's shots give.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "velmora/program.hpp"
#include "velmora/random.hpp"
#include "velmora/types.hpp"

namespace velmora_alg::selvaro {

// Shots of one swap test.
inline constexpr std::uint64_t swap_test_shots = 1024;

// The qubits of the swap-test program: the point's state, the centroid's
// state, and the ancilla that controls the swap and is measured (into
// classical bit 2).
inline constexpr velmora::Qubit point_qubit = 0;
inline constexpr velmora::Qubit centroid_qubit = 1;
inline constexpr velmora::Qubit ancilla_qubit = 2;

// cos(theta/2)|0> + e^{i phi} sin(theta/2)|1>, the state U3(theta, phi, 0)
// prepares from |0>.
struct QubitState {
    velmora::Complex zero;
    velmora::Complex one;
};

// The state of a polar angle theta and a phase angle phi. Throws
// std::invalid_argument (the simulator's own text) when an angle is NaN or
// infinite: the program's state would hold NaN and no shot could be drawn.
QubitState encoded_state(double theta, double phi);

// H(2), U3(0, theta0, phi0, 0), U3(1, theta, phi, 0), SWAP(0, 1) controlled
// by 2, H(2), then qubit 2 measured into classical bit 2; on QProg(3).
velmora::Program swap_test_program(double theta0, double phi0, double theta, double phi);

// Probability that the ancilla reads 1: (1 - |<a|b>|^2) / 2, kept in [0, 0.5]
// against rounding.
double ancilla_one_probability(const QubitState& a, const QubitState& b);

// One swap test's ancilla 1-count over swap_test_shots shots,
// Binomial(1024, p), drawn from the simulators' shared generator (the one
// that velmora3.core.seed() reseeds).
std::uint64_t draw_ancilla_ones_shared(const QubitState& a, const QubitState& b);

// For every row state, the index of the centroid whose swap test gave the
// fewest 1-counts, the lowest index among equal counts: the tests run row
// by row, centroids in order, on the shared generator. `centroids` must not
// be empty. Holds no Python object, so the caller may release the GIL.
std::vector<std::size_t> nearest_centroids(std::span<const QubitState> rows, std::span<const QubitState> centroids);

}  // namespace velmora_alg::selvaro
