/*
 * Implements the xoshiro256** generator, seeded through splitmix64, and one process-wide instance
 * behind a mutex. The shared functions hold that lock for the whole draw, so concurrent callers do
 * not interleave their draws; a Random object used directly takes no lock.
 */
#include "velmora/random.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <random>

#include "velmora/fork_safe_mutex.hpp"
#include "velmora/sampling.hpp"

namespace velmora {

namespace {

std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// k must be 1 to 63, as k = 0 would shift by 64, which is undefined.
std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

Random& global_random() {
    static Random generator(entropy_seed());
    return generator;
}

ForkSafeMutex& global_random_mutex() {
    static ForkSafeMutex mutex;
    return mutex;
}

}  // namespace

Random::Random(std::uint64_t seed) {
    // splitmix advances `seed` by reference and maps distinct inputs to distinct outputs, so at
    // most one word is zero. The all-zero state, which next() could not leave, cannot arise even
    // from seed 0.
    for (auto& word : s_) word = splitmix(seed);
}

std::uint64_t Random::next() {
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

// The top 53 bits fill a double's precision exactly, giving multiples of 2^-53 from 0 up to 1 -
// 2^-53, never 1.
double Random::uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

std::uint64_t entropy_seed() {
    std::random_device device;
    const std::uint64_t hi = device(), lo = device();
    return (hi << 32) ^ lo ^ static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

void seed_global_random(std::uint64_t seed) {
    const std::lock_guard lock(global_random_mutex());
    global_random() = Random(seed);
}

void draw_binomials_shared(std::span<const double> probabilities, std::uint64_t trials,
                           std::span<std::uint64_t> counts) {
    // NaN is looked for before the lock is taken or a count written, since clamp would let it
    // through.
    for (double p : probabilities)
        if (std::isnan(p))
            refuse_non_finite_probabilities();
    const std::lock_guard lock(global_random_mutex());
    Random& random = global_random();
    for (std::size_t t = 0; t < probabilities.size(); ++t) {
        const double p = std::clamp(probabilities[t], 0.0, 1.0);
        // Certain outcomes are answered without a draw, so they do not advance the generator.
        if (p >= 1.0)
            counts[t] = trials;
        else if (p <= 0.0)
            counts[t] = 0;
        else
            counts[t] = std::binomial_distribution<std::uint64_t>(trials, p)(random);
    }
}

std::vector<std::pair<Index, std::uint64_t>> sample_histogram_shared(std::span<const double> probs,
                                                                     std::uint64_t shots) {
    const std::lock_guard lock(global_random_mutex());
    return sample_histogram(probs, shots, global_random());
}

}  // namespace velmora
