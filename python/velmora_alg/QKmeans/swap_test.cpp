#include "swap_test.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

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
    circuit.append(Gate(GateKind::SWAP, pair).controlled(ancilla));
    circuit.append(Gate(GateKind::H, ancilla));
    velmora::Program program(3);
    program.append(circuit);
    program.append(velmora::Measurement{ancilla_qubit, ancilla_qubit});
    return program;
}

double ancilla_one_probability(const QubitState& a, const QubitState& b) {
    const Complex overlap = std::conj(a.zero) * b.zero + std::conj(a.one) * b.one;
    return std::clamp((1.0 - std::norm(overlap)) / 2, 0.0, 0.5);
}

std::uint64_t draw_ancilla_ones_shared(const QubitState& a, const QubitState& b) {
    const double p[1] = {ancilla_one_probability(a, b)};
    std::uint64_t ones[1];
    velmora::draw_binomials_shared(p, swap_test_shots, ones);
    return ones[0];
}

std::vector<std::size_t> nearest_centroids(std::span<const QubitState> rows, std::span<const QubitState> centroids) {
    // Every test's probability first, then all draws in the same order
    // (row by row, centroids in order) under one hold of the generator.
    const std::size_t k = centroids.size();
    std::vector<double> probabilities(rows.size() * k);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t j = 0; j < k; ++j) probabilities[r * k + j] = ancilla_one_probability(rows[r], centroids[j]);
    std::vector<std::uint64_t> ones(probabilities.size());
    velmora::draw_binomials_shared(probabilities, swap_test_shots, ones);
    std::vector<std::size_t> labels(rows.size(), 0);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Strictly fewer: ties keep the lower index.
        const auto first = ones.begin() + static_cast<std::ptrdiff_t>(r * k);
        labels[r] = static_cast<std::size_t>(std::min_element(first, first + static_cast<std::ptrdiff_t>(k)) - first);
    }
    return labels;
}

}  // namespace velmora_alg::selvaro
