#include "velmora/state_vector.hpp"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "index_iteration.hpp"
#include "velmora/kernels.hpp"

namespace velmora {

namespace {

double physical_memory_bytes() {
    const long pages = sysconf(_SC_PHYS_PAGES), page_size = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || page_size <= 0) return 64.0 * (1ull << 30);
    return static_cast<double>(pages) * static_cast<double>(page_size);
}

Index control_mask_of(const Gate& gate) {
    Index mask = 0;
    for (Qubit c : gate.controls()) mask |= Index{1} << c;
    return mask;
}

constexpr Complex i1{0.0, 1.0};

}  // namespace

void check_state_fits(Qubit n_qubits) {
    const double bytes = std::ldexp(static_cast<double>(sizeof(Complex)), static_cast<int>(std::min<Qubit>(n_qubits, 200)));
    // A state never works alone: a run keeps its probabilities beside it, evolve()
    // copies it, ndarray() exports it. Refusing here, before anything is
    // allocated, is what turns an out-of-memory kill into an exception.
    const double working_set = 2.0 * bytes;
    const double limit = 0.75 * physical_memory_bytes();
    if (n_qubits >= 62 || working_set > limit)
        throw std::length_error("a state of " + std::to_string(n_qubits) + " qubits needs " +
                                std::to_string(working_set / (1ull << 30)) +
                                " GiB to work with, more than this machine's memory allows");
}

StateVector::StateVector(Qubit n_qubits) : n_qubits_(n_qubits) {
    check_state_fits(n_qubits);
    data_.reset(new Complex[size()]);   // value-initialised: all zero
    data_[0] = 1.0;
}

StateVector::StateVector(const StateVector& other) : n_qubits_(other.n_qubits_), data_(new Complex[other.size()]) {
    std::memcpy(data_.get(), other.data_.get(), size() * sizeof(Complex));
}

StateVector& StateVector::operator=(const StateVector& other) {
    if (this != &other) *this = StateVector(other);
    return *this;
}

void StateVector::apply(const Gate& gate) {
    if (gate.max_qubit() >= n_qubits_)
        throw std::invalid_argument("gate " + std::string(gate.name()) + " acts on qubit " +
                                    std::to_string(gate.max_qubit()) + " of a " + std::to_string(n_qubits_) +
                                    "-qubit state");
    Complex* s = data_.get();
    const Qubit n = n_qubits_;
    const auto q = gate.qubits();
    const auto p = gate.params();
    const Index controls = control_mask_of(gate);
    auto bit = [](Qubit k) { return Index{1} << k; };
    switch (gate.kind()) {
        case GateKind::I: return;
        case GateKind::X: kernels::flip_single(s, n, q[0], controls); return;
        case GateKind::CNOT: kernels::flip_single(s, n, q[1], controls | bit(q[0])); return;
        case GateKind::TOFFOLI: kernels::flip_single(s, n, q[2], controls | bit(q[0]) | bit(q[1])); return;
        case GateKind::SWAP: kernels::swap_pair(s, n, q[0], q[1], controls); return;
        case GateKind::Z: kernels::phase_on_mask(s, n, controls | bit(q[0]), -1.0); return;
        case GateKind::CZ: kernels::phase_on_mask(s, n, controls | bit(q[0]) | bit(q[1]), -1.0); return;
        case GateKind::U1: kernels::phase_on_mask(s, n, controls | bit(q[0]), std::exp(i1 * p[0])); return;
        case GateKind::CR:
            kernels::phase_on_mask(s, n, controls | bit(q[0]) | bit(q[1]), std::exp(i1 * p[0]));
            return;
        case GateKind::RZ:
            kernels::diagonal_single(s, n, q[0], controls, std::exp(-i1 * (p[0] / 2)), std::exp(i1 * (p[0] / 2)));
            return;
        default: {
            const auto m = gate.single_qubit_unitary();
            kernels::dense_single(s, n, q[0], controls, m.data());
        }
    }
}

void StateVector::apply(const Circuit& circuit) {
    for (const Gate& g : circuit.gates()) apply(g);
}

std::vector<double> StateVector::probabilities() const {
    std::vector<double> probs(size());
    const Complex* s = data_.get();
    const Index count = size();
#pragma omp parallel for if (count >= kernels::parallel_threshold)
    for (Index k = 0; k < count; ++k) probs[k] = std::norm(s[k]);
    return probs;
}

std::vector<double> marginal(std::span<const double> probs, std::span<const Qubit> qubits) {
    const size_t k = qubits.size();
    std::vector<double> out(size_t{1} << k, 0.0);
    bool identity = probs.size() == out.size();
    for (size_t j = 0; j < k && identity; ++j) identity = qubits[j] == j;
    if (identity) {
        std::copy(probs.begin(), probs.end(), out.begin());
        return out;
    }
    for (Index i = 0; i < probs.size(); ++i) {
        if (probs[i] == 0.0) continue;
        Index v = 0;
        for (size_t j = 0; j < k; ++j) v |= ((i >> qubits[j]) & 1) << j;
        out[v] += probs[i];
    }
    return out;
}

}  // namespace velmora
