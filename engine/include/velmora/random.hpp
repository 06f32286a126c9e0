// The engine's random generator (xoshiro256**), and the process-wide one that
// simulators without their own seed draw from.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace velmora {

class Random {
public:
    explicit Random(std::uint64_t seed);
    std::uint64_t next();
    double uniform();   // in [0, 1)

    // A uniform random bit generator, for the standard distributions.
    using result_type = std::uint64_t;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return ~result_type{0}; }
    result_type operator()() { return next(); }

private:
    std::array<std::uint64_t, 4> s_;
};

// The shared generator, seeded from the operating system on first use.
// Simulations run without the GIL, so every draw from it holds its lock,
// inside the engine: the functions below (and sample_histogram_shared) are
// the only ways to draw from it, so that its lock is safe across fork() in
// one place.
void seed_global_random(std::uint64_t seed);
std::uint64_t entropy_seed();

// counts[t] = the number of successes in `trials` draws of probability
// probabilities[t] (clamped to [0, 1]), drawn in order from the shared
// generator under one hold of its lock. A probability of 0 or 1 consumes no
// random number; a NaN one is refused (std::invalid_argument) before any draw.
void draw_binomials_shared(std::span<const double> probabilities, std::uint64_t trials,
                           std::span<std::uint64_t> counts);

}  // namespace velmora
