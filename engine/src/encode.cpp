#include "velmora/encode.hpp"

#include <bit>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "velmora/cancel.hpp"
#include "velmora/memory.hpp"

namespace velmora {

namespace {

// Appends `gate` controlled on qubits[from..] taking the bit pattern `pattern`
// (bit j of pattern is the required value of qubits[from + j]): zero controls
// are turned into one controls by surrounding X gates.
void append_on_pattern(Circuit& circuit, std::span<const Qubit> qubits, size_t from, Index pattern, const Gate& gate) {
    const auto controls = qubits.subspan(from);
    std::vector<Gate> flips;
    for (size_t j = 0; j < controls.size(); ++j)
        if (!((pattern >> j) & 1)) flips.push_back(Gate(GateKind::X, std::span(&controls[j], 1)));
    for (const Gate& x : flips) circuit.append(x);
    circuit.append(gate.controlled(controls));
    for (const Gate& x : flips) circuit.append(x);
}

// The circuit below has, per controlled rotation or phase, the gate itself
// (with its controls) and two X gates per zero bit of its pattern. Counted
// first, so that a vector too large for the circuit it needs (tens of
// millions of gates from 22 qubits on) is refused before anything is built.
void check_encoding_fits(std::span<const double> mass, std::span<const Complex> v, size_t n) {
    double gates = 0.0, control_slots = 0.0;
    auto add = [&](size_t zero_bits, size_t controls) {
        gates += 1.0 + 2.0 * static_cast<double>(zero_bits);
        control_slots += static_cast<double>(controls);
    };
    // Magnitudes: step s splits 2^s branches, each controlled on s qubits;
    // the branch's zero bits are flipped. Branches without mass on bit 1 skip.
    // children = the masses of level q (bits q.. of the state), from level 0 up.
    std::vector<double> children(mass.begin(), mass.end());
    for (size_t q = 0; q < n; ++q) {
        const size_t step = n - 1 - q;
        for (size_t branch = 0; branch < children.size() / 2; ++branch)
            if (children[2 * branch + 1] != 0.0) add(step - static_cast<size_t>(std::popcount(branch)), step);
        for (size_t p = 0; p < children.size() / 2; ++p) children[p] = children[2 * p] + children[2 * p + 1];
        children.resize(children.size() / 2);
    }
    for (size_t k = 0; k < v.size(); ++k)
        if (mass[k] != 0.0 && std::arg(v[k]) != 0.0) add(n - static_cast<size_t>(std::popcount(k)), n - 1);
    // The circuit, and the copy the caller is handed.
    check_fits(2.0 * (gates * sizeof(Gate) + control_slots * sizeof(Qubit)),
               "an amplitude encoding of " + std::to_string(n) + " qubits (" + std::to_string(static_cast<long long>(gates)) + " gates)");
}

}  // namespace

Circuit amplitude_encode(std::span<const Qubit> qubits, std::span<const Complex> v) {
    const size_t n = qubits.size();
    if (n > 40 || v.size() != (size_t{1} << n))
        throw std::invalid_argument("amplitude_encode needs 2^" + std::to_string(n) + " amplitudes, got " +
                                    std::to_string(v.size()));
    for (size_t k = 0; k < n; ++k) {
        check_qubit_index(qubits[k]);
        for (size_t j = 0; j < k; ++j)
            if (qubits[j] == qubits[k])
                throw std::invalid_argument("amplitude_encode lists qubit " + std::to_string(qubits[k]) + " twice");
    }
    double norm2 = 0.0;
    for (const Complex& a : v) norm2 += std::norm(a);
    if (!(std::abs(std::sqrt(norm2) - 1.0) <= 1e-8))
        throw std::invalid_argument("amplitude_encode needs a vector of norm 1, got norm " +
                                    std::to_string(std::sqrt(norm2)));

    std::vector<double> mass(v.size());
    for (size_t k = 0; k < v.size(); ++k) mass[k] = std::norm(v[k]);
    check_encoding_fits(mass, v, n);

    Circuit circuit;

    // Magnitudes: from the most significant qubit down, split each branch's
    // mass between bit 0 and bit 1 with an RY controlled on the branch.
    // level_mass[l][p]: total probability of the states whose bits from l
    // upwards read p; level n is the single whole mass.
    std::vector<std::vector<double>> level_mass(n + 1);
    level_mass[0] = mass;
    for (size_t level = 1; level <= n; ++level) {
        const auto& below = level_mass[level - 1];
        level_mass[level].resize(below.size() / 2);
        for (size_t p = 0; p < level_mass[level].size(); ++p) level_mass[level][p] = below[2 * p] + below[2 * p + 1];
    }
    // Building a controlled gate with its flips costs about as much as a few
    // hundred amplitude updates.
    constexpr std::uint64_t work_per_gate = 256;
    CancellationPoint cancellation;
    for (size_t step = 0; step < n; ++step) {
        const size_t q = n - 1 - step;   // qubit being split; qubits above it form the branch
        const auto& children = level_mass[q];
        for (Index branch = 0; branch < (Index{1} << step); ++branch) {
            cancellation.add_work(work_per_gate);
            const double w0 = children[2 * branch], w1 = children[2 * branch + 1];
            if (w1 == 0.0) continue;
            const double theta = 2.0 * std::atan2(std::sqrt(w1), std::sqrt(w0));
            const Gate ry(GateKind::RY, std::span(&qubits[q], 1), std::span(&theta, 1));
            append_on_pattern(circuit, qubits, q + 1, branch, ry);
        }
    }

    // Phases: one phase per basis state of non-zero amplitude, on the state
    // where all qubits read 1 after flipping the zero bits.
    for (Index k = 0; k < v.size(); ++k) {
        const double phase = std::arg(v[k]);
        if (mass[k] == 0.0 || phase == 0.0) continue;
        cancellation.add_work(work_per_gate);
        if (n == 0) throw std::invalid_argument("amplitude_encode cannot give a single amplitude a phase without qubits");
        const Gate u1(GateKind::U1, std::span(&qubits[0], 1), std::span(&phase, 1));
        std::vector<Gate> flips;
        for (size_t j = 0; j < n; ++j)
            if (!((k >> j) & 1)) flips.push_back(Gate(GateKind::X, std::span(&qubits[j], 1)));
        for (const Gate& x : flips) circuit.append(x);
        circuit.append(u1.controlled(qubits.subspan(1)));
        for (const Gate& x : flips) circuit.append(x);
    }
    return circuit;
}

}  // namespace velmora
