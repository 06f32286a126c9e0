#include "velmora/sampling.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <stdexcept>

namespace velmora {

namespace {

using Histogram = std::vector<std::pair<Index, std::uint64_t>>;

// Few shots: sorted uniforms from normalised sums of exponential spacings,
// then one merge against the cumulative distribution. No sort needed.
Histogram sample_by_sorted_uniforms(std::span<const double> probs, double total, std::uint64_t shots,
                                    Random& random) {
    std::vector<double> points(shots);
    double sum = 0.0;
    for (auto& p : points) {
        sum += -std::log1p(-random.uniform());
        p = sum;
    }
    sum += -std::log1p(-random.uniform());
    const double scale = total / sum;
    Index last_nonzero = 0;
    for (Index k = 0; k < probs.size(); ++k)
        if (probs[k] > 0) last_nonzero = k;
    Histogram histogram;
    Index state = 0;
    double cumulative = probs[0];
    for (double p : points) {
        const double u = p * scale;
        while (state < last_nonzero && (u >= cumulative || probs[state] == 0.0)) cumulative += probs[++state];
        if (!histogram.empty() && histogram.back().first == state)
            ++histogram.back().second;
        else
            histogram.emplace_back(state, 1);
    }
    return histogram;
}

// Many shots: each state's count from a binomial draw on the shots left, so
// memory does not grow with the shot count.
Histogram sample_by_binomials(std::span<const double> probs, double total, std::uint64_t shots, Random& random) {
    Histogram histogram;
    std::uint64_t left = shots;
    double mass_left = total;
    for (Index k = 0; k < probs.size() && left > 0; ++k) {
        if (probs[k] <= 0.0) continue;
        const double p = mass_left > probs[k] ? probs[k] / mass_left : 1.0;
        const std::uint64_t count = p >= 1.0 ? left : std::binomial_distribution<std::uint64_t>(left, p)(random);
        if (count > 0) histogram.emplace_back(k, count);
        left -= count;
        mass_left -= probs[k];
    }
    if (left > 0) {   // rounding left the last shots unassigned: they belong to the last possible state
        Index last = probs.size() - 1;
        while (probs[last] <= 0.0) --last;
        if (!histogram.empty() && histogram.back().first == last)
            histogram.back().second += left;
        else
            histogram.emplace_back(last, left);
    }
    return histogram;
}

}  // namespace

void refuse_non_finite_probabilities() {
    throw std::invalid_argument(
        "cannot draw shots: the final state's probabilities are not finite (a NaN or infinite angle?)");
}

Histogram sample_histogram(std::span<const double> probs, std::uint64_t shots, Random& random) {
    const double total = std::accumulate(probs.begin(), probs.end(), 0.0);
    if (!std::isfinite(total) || !(total > 0.0)) refuse_non_finite_probabilities();
    if (shots > probs.size()) return sample_by_binomials(probs, total, shots, random);
    return sample_by_sorted_uniforms(probs, total, shots, random);
}

}  // namespace velmora
