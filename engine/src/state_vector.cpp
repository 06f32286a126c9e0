/*
 * Stores the amplitudes of an n-qubit state in one 64-byte aligned array and applies gates to it
 * in place. Construction checks the memory budget first, then allocates raw storage, then fills it
 * in parallel. Gates are checked against the state's width and lowered before a kernel sees them;
 * larger states hand over the whole lowered list at once, smaller ones go gate by gate. The
 * results leave as squared magnitudes, which marginal can sum down to a chosen list of qubits.
 */
#include "velmora/state_vector.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "blocked_apply.hpp"
#include "velmora/cancel.hpp"
#include "index_iteration.hpp"
#include "velmora/kernels.hpp"
#include "velmora/memory.hpp"

namespace velmora {

namespace {

// Zeros / copies, split across threads for large states so that each page is
// first touched by the thread that will work on it.
void zero_fill(Complex* data, Index size) {
    // The ranges do not overlap, so the threads write without locking.
    kernels::split_range(size, [data](Index begin, Index end) {
        std::memset(static_cast<void*>(data + begin), 0, (end - begin) * sizeof(Complex));
    });
}

void copy_fill(Complex* dst, const Complex* src, Index size) {
    kernels::split_range(size, [dst, src](Index begin, Index end) {
        std::memcpy(static_cast<void*>(dst + begin), src + begin, (end - begin) * sizeof(Complex));
    });
}

}  // namespace

// The size is computed as a double, with the exponent capped at 200, so that an absurd qubit count
// still yields a finite number for the message. From 62 qubits on the state is refused whatever
// the budget, because its byte count would not fit in 64 bits. If an amplitude takes 16 bytes, two
// copies of 21 qubits are exactly 2^26 bytes and still take the early return.
void check_state_copies_fit(Qubit n_qubits, int copies) {
    const double bytes = std::ldexp(static_cast<double>(sizeof(Complex)), static_cast<int>(std::min<Qubit>(n_qubits, 200)));
    const double working_set = copies * bytes;
    constexpr double always_fits = double(1 << 26);   // small states skip the limit's system call
    if (n_qubits < 62 && working_set <= always_fits) return;
    if (n_qubits >= 62 || !(working_set <= memory_budget_bytes()))
        throw std::length_error("a state of " + std::to_string(n_qubits) + " qubits needs " +
                                format_bytes(working_set) + " to work with (" + std::to_string(copies) +
                                " copies of its amplitudes), more than this machine's memory allows");
}

void check_state_fits(Qubit n_qubits) {
    // A state never works alone: a run keeps its probabilities beside it.
    // Refusing here, before anything is allocated, is what turns an
    // out-of-memory kill into an exception.
    check_state_copies_fit(n_qubits, 2);
}

// The alignment must equal the one given to operator new[] in allocate; a mismatched pair is
// undefined behaviour.
void StateVector::FreeAligned::operator()(Complex* p) const { ::operator delete[](p, std::align_val_t{64}); }

// Returns raw memory without writing to it, so that the parallel fill is the first to touch the
// pages. Callers must fill all of it before reading.
std::unique_ptr<Complex[], StateVector::FreeAligned> StateVector::allocate(Index size) {
    return std::unique_ptr<Complex[], FreeAligned>(
        static_cast<Complex*>(::operator new[](size * sizeof(Complex), std::align_val_t{64})));
}

StateVector::StateVector(Qubit n_qubits) : n_qubits_(n_qubits) {
    // Has to precede size() and the allocation, which are meaningful only for a qubit count that
    // passed.
    check_state_fits(n_qubits);
    data_ = allocate(size());
    zero_fill(data_.get(), size());
    data_[0] = 1.0;
}

StateVector::StateVector(const StateVector& other) : n_qubits_(other.n_qubits_), data_(allocate(other.size())) {
    copy_fill(data_.get(), other.data_.get(), size());
}

StateVector& StateVector::operator=(const StateVector& other) {
    // The copy is completed in a temporary first, so a failed allocation leaves this state as it
    // was.
    if (this != &other) *this = StateVector(other);
    return *this;
}

void StateVector::check_width(const Gate& gate) const {
    if (gate.max_qubit() >= n_qubits_)
        throw std::invalid_argument("gate " + std::string(gate.name()) + " acts on qubit " +
                                    std::to_string(gate.max_qubit()) + " of a " + std::to_string(n_qubits_) +
                                    "-qubit state");
}

void StateVector::apply(const Gate& gate) {
    check_width(gate);
    apply_op(data_.get(), n_qubits_, lower(gate), true);
}

void StateVector::apply(const Circuit& circuit) {
    // All gates are checked before the first is applied, so a gate that is too wide throws with
    // the state still unchanged.
    for (const Gate& g : circuit.gates()) check_width(g);
    if (!blocking_may_help(n_qubits_)) {
        // Small states: no list of lowered gates, no allocation at all.
        CancellationPoint cancellation;
        for (const Gate& g : circuit.gates()) {
            apply_op(data_.get(), n_qubits_, lower(g), true);
            cancellation.add_work(size());
        }
        return;
    }
    // The complete list is lowered up front because apply_ops works on the sequence as a whole,
    // not on single gates.
    std::vector<GateOp> ops;
    ops.reserve(circuit.size());
    for (const Gate& g : circuit.gates()) ops.push_back(lower(g));
    apply_ops(data_.get(), n_qubits_, ops);
}

// std::norm is the squared magnitude, not the length: an amplitude of 0.6 gives 0.36. Nothing is
// renormalised here.
std::vector<double> StateVector::probabilities() const {
    std::vector<double> probs(size());
    const Complex* s = data_.get();
    double* out = probs.data();
    kernels::split_range(size(), [s, out](Index begin, Index end) {
        for (Index k = begin; k < end; ++k) out[k] = std::norm(s[k]);
    });
    return probs;
}

// Outcome bit j comes from qubits[j], the same convention as gather_bits in the simulator. For
// probs {0.1, 0.2, 0.3, 0.4} and qubits {1}, states 0 and 1 add up to 0.3 and states 2 and 3 to
// 0.7. The qubits are not validated here, so callers must pass distinct ones that are in range, as
// prob_list does through check_query.
std::vector<double> marginal(std::span<const double> probs, std::span<const Qubit> qubits) {
    const size_t k = qubits.size();
    std::vector<double> out(size_t{1} << k, 0.0);
    // When the list is exactly 0, 1, ..., k-1 and covers the whole state, each outcome equals its
    // basis state and a plain copy is enough. A reordered list such as {1, 0} has the same size
    // but must take the summing loop.
    bool identity = probs.size() == out.size();
    for (size_t j = 0; j < k && identity; ++j) identity = qubits[j] == j;
    if (identity) {
        std::copy(probs.begin(), probs.end(), out.begin());
        return out;
    }
    for (Index i = 0; i < probs.size(); ++i) {
        // Skipping zeros saves the bit gathering for sparse states. A NaN does not compare equal
        // to zero, so it still reaches the output.
        if (probs[i] == 0.0) continue;
        Index v = 0;
        for (size_t j = 0; j < k; ++j) v |= ((i >> qubits[j]) & 1) << j;
        out[v] += probs[i];
    }
    return out;
}

}  // namespace velmora
