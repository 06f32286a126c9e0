// The engine's random generator (xoshiro256**), and the process-wide one that
// simulators without their own seed draw from.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>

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
// Simulations run without the GIL, so every use of it holds the mutex.
Random& global_random();
std::mutex& global_random_mutex();
void seed_global_random(std::uint64_t seed);
std::uint64_t entropy_seed();

}  // namespace velmora
