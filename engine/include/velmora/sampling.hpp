// Drawing shots from a distribution over basis states.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "velmora/random.hpp"
#include "velmora/types.hpp"

namespace velmora {

// Draws `shots` basis states from `probs` (normalised by their sum); returns
// (state, count) pairs in ascending state order. Time O(shots + 2^n), extra
// memory O(min(shots, 2^n)). Throws std::invalid_argument when the
// probabilities do not form a distribution (a NaN or infinite amplitude, as
// a NaN angle gives, or a zero state).
std::vector<std::pair<Index, std::uint64_t>> sample_histogram(std::span<const double> probs, std::uint64_t shots,
                                                               Random& random);

// Throws the std::invalid_argument of a draw from probabilities that are
// not finite.
[[noreturn]] void refuse_non_finite_probabilities();

// sample_histogram with the shared generator (random.hpp), under its lock.
std::vector<std::pair<Index, std::uint64_t>> sample_histogram_shared(std::span<const double> probs,
                                                                     std::uint64_t shots);

}  // namespace velmora
