// Iteration over the basis states that a kernel touches: the indices whose
// chosen bit positions hold fixed values. A counter k in [0, 2^(n - m)) maps to
// the k-th such index by inserting the m fixed bits into k. Consecutive
// counters give consecutive indices in runs of 2^(lowest fixed position), so
// kernels walk runs: one bit insertion per run, then a plain loop over
// contiguous amplitudes that the compiler can vectorise.
#pragma once

#include <algorithm>
#include <array>
#include <bit>

#include "velmora/types.hpp"

#ifdef _OPENMP
#include <omp.h>
#endif

namespace velmora::kernels {

// Loops with fewer iterations than this run on one thread: below it, waking
// the thread team costs more than the loop.
inline constexpr Index parallel_threshold = Index{1} << 13;

inline Index insert_zero_bit(Index k, Qubit p) {
    const Index low = (Index{1} << p) - 1;
    return ((k & ~low) << 1) | (k & low);
}

// The fixed positions of a kernel, ascending, with the values of the ones.
// Up to 64 positions; a handful in practice (target plus controls).
class FixedBits {
public:
    // `zero_mask` bits are fixed to 0, `one_mask` bits to 1; the two are disjoint.
    FixedBits(Index zero_mask, Index one_mask) : ones_(one_mask) {
        Index all = zero_mask | one_mask;
        while (all) {
            positions_[count_++] = static_cast<Qubit>(std::countr_zero(all));
            all &= all - 1;
        }
    }

    int count() const { return count_; }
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
    Index ones_;
};

// Calls run(first_index, length) for the counters [begin, end) of `bits`,
// cut into runs of consecutive indices.
template <class Run>
inline void for_runs(const FixedBits& bits, Index begin, Index end, Run&& run) {
    const Index run_len = Index{1} << std::min<Qubit>(bits.run_log2(), 62);
    Index k = begin;
    while (k < end) {
        const Index offset = k & (run_len - 1);
        const Index len = std::min(run_len - offset, end - k);
        run(bits(k - offset) + offset, len);
        k += len;
    }
}

// for_runs over all 2^(n - fixed) counters, split across the OpenMP team in
// equal contiguous parts when `parallel` is set and the work is large enough.
template <class Run>
inline void for_all_runs(const FixedBits& bits, Qubit n, bool parallel, Run&& run) {
    const Index count = Index{1} << (n - static_cast<Qubit>(bits.count()));
#ifdef _OPENMP
    if (parallel && count >= parallel_threshold && omp_get_max_threads() > 1) {
#pragma omp parallel
        {
            const Index threads = static_cast<Index>(omp_get_num_threads());
            const Index id = static_cast<Index>(omp_get_thread_num());
            // Parts are multiples of 8 counters so that threads never share a cache line.
            const Index part = ((count + threads - 1) / threads + 7) & ~Index{7};
            const Index begin = std::min(count, id * part), end = std::min(count, begin + part);
            for_runs(bits, begin, end, run);
        }
        return;
    }
#else
    (void)parallel;
#endif
    for_runs(bits, 0, count, run);
}

}  // namespace velmora::kernels
