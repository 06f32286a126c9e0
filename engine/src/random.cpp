#include "velmora/random.hpp"

#include <chrono>
#include <mutex>
#include <random>

namespace velmora {

namespace {

std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

Random::Random(std::uint64_t seed) {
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

double Random::uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

std::uint64_t entropy_seed() {
    std::random_device device;
    const std::uint64_t hi = device(), lo = device();
    return (hi << 32) ^ lo ^ static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

Random& global_random() {
    static Random generator(entropy_seed());
    return generator;
}

std::mutex& global_random_mutex() {
    static std::mutex mutex;
    return mutex;
}

void seed_global_random(std::uint64_t seed) {
    const std::lock_guard lock(global_random_mutex());
    global_random() = Random(seed);
}

}  // namespace velmora
