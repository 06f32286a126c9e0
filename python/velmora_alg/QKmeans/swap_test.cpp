/*
 * Samples swap tests between single-qubit states and labels each row with the centroid that gave
 * the fewest 1s. Angles become amplitudes in encoded_state, two states become the chance of a 1 in
 * ancilla_one_probability, and the draw functions sample counts from that chance without
 * simulating a circuit. swap_test_program separately builds the circuit with the same
 * distribution. Draws come from a shared generator, so their order affects what a seeded run
 * returns.
 */
#include "swap_test.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "velmora/cancel.hpp"
#include "velmora/gate.hpp"

namespace velmora_alg::selvaro {

using velmora::Complex;
using velmora::Gate;
using velmora::GateKind;
using velmora::Qubit;

QubitState encoded_state(double theta, double phi) {
    if (!std::isfinite(theta) || !std::isfinite(phi))
        throw std::invalid_argument(
            "cannot draw shots: the final state's probabilities are not finite (a NaN or infinite angle?)");
    const double half = theta / 2;
    return {Complex(std::cos(half), 0.0), std::polar(1.0, phi) * std::sin(half)};
}

velmora::Program swap_test_program(double theta0, double phi0, double theta, double phi) {
    const std::array<Qubit, 1> ancilla{ancilla_qubit};
    const std::array<Qubit, 1> point{point_qubit};
    const std::array<Qubit, 1> centroid{centroid_qubit};
    const std::array<Qubit, 2> pair{point_qubit, centroid_qubit};
    const std::array<double, 3> point_angles{theta0, phi0, 0.0};
    const std::array<double, 3> centroid_angles{theta, phi, 0.0};
    velmora::Circuit circuit;
    circuit.append(Gate(GateKind::H, ancilla));
    circuit.append(Gate(GateKind::U3, point, point_angles));
    circuit.append(Gate(GateKind::U3, centroid, centroid_angles));
    // The first H puts the ancilla in superposition, so the swap acts in one branch only. The
    // second H makes the branches interfere; without either one the ancilla would read 0 or 1
    // evenly, whatever the overlap.
    circuit.append(Gate(GateKind::SWAP, pair).controlled(ancilla));
    circuit.append(Gate(GateKind::H, ancilla));
    velmora::Program program(3);
    program.append(circuit);
    program.append(velmora::Measurement{ancilla_qubit, ancilla_qubit});
    return program;
}

double ancilla_one_probability(const QubitState& a, const QubitState& b) {
    const Complex overlap = std::conj(a.zero) * b.zero + std::conj(a.one) * b.one;
    // Equal states give 0, orthogonal ones 0.5, and a squared overlap of 0.36 gives 0.32. Rounding
    // can push the norm just above 1, which would make the probability negative without the clamp.
    return std::clamp((1.0 - std::norm(overlap)) / 2, 0.0, 0.5);
}

std::uint64_t draw_ancilla_ones_shared(const QubitState& a, const QubitState& b) {
    const double p[1] = {ancilla_one_probability(a, b)};
    std::uint64_t ones[1];
    velmora::draw_binomials_shared(p, swap_test_shots, ones);
    return ones[0];
}

std::vector<std::size_t> nearest_centroids(std::span<const QubitState> rows, std::span<const QubitState> centroids) {
    // The tests' probabilities for a block of rows, then their draws in the
    // same order (row by row, centroids in order) in one hold of the
    // generator: a few locks in all, and memory that does not grow with the
    // data.
    constexpr std::size_t tests_per_block = std::size_t{1} << 14;
    const std::size_t k = centroids.size();
    // Three centroids give blocks of 5461 rows, or 16383 tests. Above 16384 centroids the quotient
    // is 0, and the maximum of 1 keeps the loop advancing. An empty centroid list would divide by
    // zero here.
    const std::size_t rows_per_block = std::max<std::size_t>(1, tests_per_block / k);
    std::vector<double> probabilities;
    std::vector<std::uint64_t> ones;
    std::vector<std::size_t> labels(rows.size(), 0);
    // A binomial draw costs about as much as a few dozen amplitude updates.
    constexpr std::uint64_t work_per_test = 32;
    velmora::CancellationPoint cancellation;
    for (std::size_t first = 0; first < rows.size(); first += rows_per_block) {
        cancellation.add_work(work_per_test * rows_per_block * k);
        const std::size_t last = std::min(rows.size(), first + rows_per_block);
        probabilities.clear();
        for (std::size_t r = first; r < last; ++r)
            for (const QubitState& centroid : centroids) probabilities.push_back(ancilla_one_probability(rows[r], centroid));
        ones.resize(probabilities.size());
        velmora::draw_binomials_shared(probabilities, swap_test_shots, ones);
        for (std::size_t r = first; r < last; ++r) {
            // Strictly fewer: ties keep the lower index.
            const auto row_ones = ones.begin() + static_cast<std::ptrdiff_t>((r - first) * k);
            // The first minimum wins, so counts of 40, 12 and 12 give label 1.
            labels[r] = static_cast<std::size_t>(std::min_element(row_ones, row_ones + static_cast<std::ptrdiff_t>(k)) - row_ones);
        }
    }
    return labels;
}

}  // namespace velmora_alg::selvaro
