// Iteration over the basis states that a kernel touches: the indices with
// chosen bits fixed. `FixedBits` maps a counter k in [0, 2^(n - m)) to the
// k-th index whose m fixed bit positions hold the fixed values.
#pragma once

#include <algorithm>
#include <array>
#include <bit>

#include "velmora/types.hpp"

namespace velmora::kernels {

// Loops with fewer iterations than this run on one thread: below it, waking
// the thread team costs more than the loop.
inline constexpr Index parallel_threshold = Index{1} << 14;

class FixedBits {
public:
    // `zero_mask` bits are fixed to 0, `one_mask` bits to 1; the two are disjoint.
    FixedBits(Index zero_mask, Index one_mask) : ones_(one_mask) {
        Index all = zero_mask | one_mask;
        while (all) {
            const int p = std::countr_zero(all);
            low_masks_[count_++] = (Index{1} << p) - 1;
            all &= all - 1;
        }
    }

    int fixed_count() const { return count_; }

    Index operator()(Index k) const {
        for (int j = 0; j < count_; ++j) {
            const Index low = low_masks_[j];
            k = ((k & ~low) << 1) | (k & low);
        }
        return k | ones_;
    }

private:
    std::array<Index, 64> low_masks_{};
    int count_ = 0;
    Index ones_;
};

}  // namespace velmora::kernels
