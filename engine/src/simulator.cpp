/*
 * Runs a program by building its full state vector, applying the circuit once and turning the
 * amplitudes into probabilities. A program without measurements returns those probabilities
 * directly; one with measurements returns a histogram of basis states drawn from them. RunResult
 * holds either form, and its sampled_ flag decides how later queries are answered. Queries reduce
 * full basis states to the requested qubits at the time they are asked, so one run can serve many
 * different qubit lists. A Simulator with its own generator guards it with a mutex; otherwise
 * draws go through the shared sampling function.
 */
#include "velmora/simulator.hpp"

#include "velmora/memory.hpp"
#include "velmora/sampling.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <string>

namespace velmora {

// Relies on a default-built RunResult having sampled_ false: that is what sends prob_list to
// probs_ and makes counts throw.
RunResult RunResult::exact(Qubit width, std::vector<double> probs) {
    RunResult r;
    r.width_ = width;
    r.probs_ = std::move(probs);
    return r;
}

RunResult RunResult::sampled(Qubit width, std::vector<std::pair<Index, std::uint64_t>> histogram,
                             std::uint64_t shots, std::vector<Measurement> measurements) {
    RunResult r;
    r.sampled_ = true;
    r.width_ = width;
    r.histogram_ = std::move(histogram);
    r.shots_ = shots;
    r.measurements_ = std::move(measurements);
    return r;
}

// The limit of 62 keeps the shift 1 << qubits.size() in prob_list within 64 bits, and also bounds
// the quadratic search for duplicates. An empty list passes and leads to a single outcome, number
// 0.
void RunResult::check_query(std::span<const Qubit> qubits) const {
    if (qubits.size() > 62) throw std::invalid_argument("too many qubits in one outcome query");
    for (size_t k = 0; k < qubits.size(); ++k) {
        if (qubits[k] >= width_)
            throw std::invalid_argument("qubit " + std::to_string(qubits[k]) + " is not in the program (it has " +
                                        std::to_string(width_) + " qubits)");
        for (size_t j = 0; j < k; ++j)
            if (qubits[j] == qubits[k])
                throw std::invalid_argument("qubit " + std::to_string(qubits[k]) + " is listed twice");
    }
}

namespace {

// Bit j of the result is the value of qubits[j], so the order of the list matters. For state 6
// (binary 110), qubits {2, 0} give 1: qubit 2 is set and lands in bit 0, qubit 0 is clear.
Index gather_bits(Index state, std::span<const Qubit> qubits) {
    Index v = 0;
    for (size_t j = 0; j < qubits.size(); ++j) v |= ((state >> qubits[j]) & 1) << j;
    return v;
}

}  // namespace

// check_query must come first, since it bounds the size used here. The byte count is computed in
// floating point, where 8 * 2^62 cannot overflow, and is checked before the output is allocated.
std::vector<double> RunResult::prob_list(std::span<const Qubit> qubits) const {
    check_query(qubits);
    check_fits(std::ldexp(static_cast<double>(sizeof(double)), static_cast<int>(qubits.size())),
               "the outcome probabilities of " + std::to_string(qubits.size()) + " qubits");
    if (!sampled_) return marginal(probs_, qubits);
    std::vector<double> out(size_t{1} << qubits.size(), 0.0);
    const double scale = 1.0 / static_cast<double>(shots_);
    // Several basis states can fall on one outcome, so counts add up. They are summed as whole
    // numbers and scaled once at the end, which avoids rounding at every addition; run caps shots
    // at 2**53, up to which a double holds each integer exactly.
    for (const auto& [state, count] : histogram_) out[gather_bits(state, qubits)] += static_cast<double>(count);
    for (double& p : out) p *= scale;
    return out;
}

// An exact result lists all 2^k outcomes, zeros included, while a sampled one lists just those
// observed. Both come out in ascending outcome order.
std::vector<std::pair<Index, double>> RunResult::prob_entries(std::span<const Qubit> qubits) const {
    const std::vector<double> list = prob_list(qubits);
    std::vector<std::pair<Index, double>> out;
    if (!sampled_) {
        out.reserve(list.size());
        for (Index v = 0; v < list.size(); ++v) out.emplace_back(v, list[v]);
        return out;
    }
    // Only outcomes that some shot produced, even when their frequency is tiny.
    std::vector<bool> seen(list.size(), false);
    for (const auto& entry : histogram_) seen[gather_bits(entry.first, qubits)] = true;
    for (Index v = 0; v < list.size(); ++v)
        if (seen[v]) out.emplace_back(v, list[v]);
    return out;
}

std::map<std::string, std::uint64_t> RunResult::counts() const {
    if (!sampled_) throw std::invalid_argument("the program measures nothing, so it has no counts");
    // The last measurement into a classical bit decides it.
    std::map<Qubit, Qubit> source;   // classical bit -> qubit
    for (const Measurement& m : measurements_) source[m.cbit] = m.qubit;
    std::vector<Qubit> bits_high_first;
    // The map is ordered by classical bit, so walking it backwards puts the highest bit at the
    // left of the key. With measurements (0, 0) and (1, 1), state 1 gives "01". Unused classical
    // bits get no character.
    for (auto it = source.rbegin(); it != source.rend(); ++it) bits_high_first.push_back(it->second);
    std::map<std::string, std::uint64_t> out;
    std::string key(bits_high_first.size(), '0');
    for (const auto& [state, count] : histogram_) {
        for (size_t j = 0; j < bits_high_first.size(); ++j) key[j] = ((state >> bits_high_first[j]) & 1) ? '1' : '0';
        out[key] += count;
    }
    return out;
}

// The mutex belongs to each object and is not copied; the other's is held so that its generator
// cannot advance during the copy.
Simulator::Simulator(const Simulator& other) {
    const std::lock_guard lock(other.own_random_mutex_);
    own_random_ = other.own_random_;
}

Simulator& Simulator::operator=(const Simulator& other) {
    if (this == &other) return *this;
    // The self-assignment test above is needed because the same mutex would otherwise be locked
    // twice. Taking both in one scoped_lock avoids deadlock when two threads assign a = b and b =
    // a.
    const std::scoped_lock lock(own_random_mutex_, other.own_random_mutex_);
    own_random_ = other.own_random_;
    return *this;
}

std::vector<std::pair<Index, std::uint64_t>> Simulator::draw_shots(std::span<const double> probs,
                                                                   std::uint64_t shots) {
    if (own_random_) {
        const std::lock_guard lock(own_random_mutex_);
        return sample_histogram(probs, shots, *own_random_);
    }
    return sample_histogram_shared(probs, shots);
}

// Shots are validated before the state is allocated, and the sign is checked before the casts to
// unsigned. Without measurements the shot count has no effect on the result.
RunResult Simulator::run(const Program& program, std::int64_t shots) {
    if (shots < 0) throw std::invalid_argument("shots must not be negative");
    if (shots > max_shots)
        throw std::invalid_argument("shots must be at most 2**53 (" + std::to_string(max_shots) + "), got " +
                                    std::to_string(shots));
    const bool measured = !program.measurements().empty();
    if (measured && shots == 0) throw std::invalid_argument("a program with measurements needs at least one shot");
    const Qubit width = program.width();
    StateVector state(width);
    state.apply(program.circuit());
    std::vector<double> probs = state.probabilities();
    if (!measured) return RunResult::exact(width, std::move(probs));
    auto histogram = draw_shots(probs, static_cast<std::uint64_t>(shots));
    return RunResult::sampled(width, std::move(histogram), static_cast<std::uint64_t>(shots), program.measurements());
}

}  // namespace velmora
