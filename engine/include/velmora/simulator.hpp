// Runs programs on a state vector and answers outcome queries.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "velmora/fork_safe_mutex.hpp"
#include "velmora/program.hpp"
#include "velmora/random.hpp"
#include "velmora/state_vector.hpp"

namespace velmora {

// The outcome of one run. For a program without measurements it holds the
// exact final distribution; for a measured program the basis states drawn by
// the shots, as (state, count) pairs in ascending state order.
class RunResult {
public:
    static RunResult exact(Qubit width, std::vector<double> probs);
    static RunResult sampled(Qubit width, std::vector<std::pair<Index, std::uint64_t>> histogram,
                             std::uint64_t shots, std::vector<Measurement> measurements);

    bool is_sampled() const { return sampled_; }
    // Number of distinct basis states the shots drew (0 for an exact result).
    size_t distinct_states() const { return histogram_.size(); }
    Qubit width() const { return width_; }

    // Probability of each value of `qubits` (first listed qubit = bit 0), 2^k entries.
    std::vector<double> prob_list(std::span<const Qubit> qubits) const;
    // (value, probability) of the outcomes that occurred (all 2^k when exact), ascending.
    std::vector<std::pair<Index, double>> prob_entries(std::span<const Qubit> qubits) const;
    // Counts keyed by the measured classical bits, highest classical bit first.
    std::map<std::string, std::uint64_t> counts() const;

private:
    void check_query(std::span<const Qubit> qubits) const;

    bool sampled_ = false;
    Qubit width_ = 0;
    std::vector<double> probs_;
    std::vector<std::pair<Index, std::uint64_t>> histogram_;
    std::uint64_t shots_ = 0;
    std::vector<Measurement> measurements_;
};

// The most shots one run draws: 2^53, the largest count a double holds
// exactly. Beyond it the binomial draws lose their precision and stop
// terminating in reasonable time, and frequencies could not be told apart.
inline constexpr std::int64_t max_shots = std::int64_t{1} << 53;

class Simulator {
public:
    Simulator() = default;                                   // draws from the global generator
    explicit Simulator(std::uint64_t seed) : own_random_(Random(seed)) {}
    Simulator(const Simulator& other);
    Simulator& operator=(const Simulator& other);

    // Simulates the program; `shots` is used only when it measures (then it
    // must be positive). More than max_shots shots are refused (std::invalid_argument). Throws std::invalid_argument for bad arguments and
    // std::length_error for a state too large for memory.
    RunResult run(const Program& program, std::int64_t shots);

private:
    std::vector<std::pair<Index, std::uint64_t>> draw_shots(std::span<const double> probs, std::uint64_t shots);
    std::optional<Random> own_random_;
    // Runs of one simulator may come from several threads at once (they run
    // without the GIL): its own generator is drawn from under this lock, so
    // that a seeded simulator's draws stay a reproducible sequence.
    mutable ForkSafeMutex own_random_mutex_;
};

}  // namespace velmora
