// Iteration over the basis states that a kernel touches: the indices whose
// chosen bit positions hold fixed values. A counter k in [0, 2^(n - m)) maps to
// the k-th such index by inserting the m fixed bits into k. Consecutive
// counters give consecutive indices in runs of 2^(lowest fixed position), so
// kernels walk runs: one bit insertion per run, then a plain loop over
// contiguous amplitudes.
#pragma once

#include <algorithm>
#include <array>
#include <bit>

#include "threads.hpp"
#include "velmora/types.hpp"

#ifdef _OPENMP
#include <omp.h>
#endif

namespace velmora::kernels {

// Loops with fewer iterations than this run on one thread: below it, waking
// the thread team costs more than the loop.
inline constexpr Index parallel_threshold = Index{1} << 13;

// Calls body(begin, end) on parts of [0, count): one part on the calling
// thread for small counts (without entering OpenMP at all: even a parallel
// region that its `if` clause turns off costs more than a tiny state's
// work), equal parts across the team otherwise.
template <class Body>
inline void split_range(Index count, Body body) {
#ifdef _OPENMP
    if (count >= parallel_threshold && engine_threads() > 1) {
#pragma omp parallel
        {
            const Index threads = static_cast<Index>(omp_get_num_threads());
            const Index id = static_cast<Index>(omp_get_thread_num());
            const Index part = ((count + threads - 1) / threads + 7) & ~Index{7};
            const Index begin = std::min(count, id * part), end = std::min(count, begin + part);
            if (begin < end) body(begin, end);
        }
        return;
    }
#endif
    body(Index{0}, count);
}

inline Index insert_zero_bit(Index k, Qubit p) {
    const Index low = (Index{1} << p) - 1;
    return ((k & ~low) << 1) | (k & low);
}

// The fixed positions of a kernel, ascending, with the values of the ones.
// Up to 64 positions; a handful in practice (target plus controls).
class FixedBits {
public:
    // `zero_mask` bits are fixed to 0, `one_mask` bits to 1; the two are disjoint.
    FixedBits(Index zero_mask, Index one_mask) : mask_(zero_mask | one_mask), ones_(one_mask) {
        Index all = mask_;
        while (all) {
            positions_[count_++] = static_cast<Qubit>(std::countr_zero(all));
            all &= all - 1;
        }
    }

    int count() const { return count_; }
    Index mask() const { return mask_; }   // every fixed position
    Index ones() const { return ones_; }
    // Length of the contiguous runs: 2^(lowest fixed position).
    Qubit run_log2() const { return count_ ? positions_[0] : 63; }

    Index operator()(Index k) const {
        for (int j = 0; j < count_; ++j) k = insert_zero_bit(k, positions_[j]);
        return k | ones_;
    }

private:
    std::array<Qubit, 64> positions_{};
    int count_ = 0;
    Index mask_;
    Index ones_;
};

}  // namespace velmora::kernels
