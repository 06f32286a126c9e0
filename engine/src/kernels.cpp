#include "velmora/kernels.hpp"

#include <utility>

#include "index_iteration.hpp"

namespace velmora::kernels {

namespace {

Index iterations(Qubit n, const FixedBits& bits) { return Index{1} << (n - bits.fixed_count()); }

}  // namespace

void phase_on_mask(Complex* state, Qubit n, Index mask, Complex phase) {
    const FixedBits bits(0, mask);
    const Index count = iterations(n, bits);
#pragma omp parallel for if (count >= parallel_threshold)
    for (Index k = 0; k < count; ++k) state[bits(k)] *= phase;
}

void diagonal_single(Complex* state, Qubit n, Qubit target, Index control_mask, Complex d0, Complex d1) {
    const Index t = Index{1} << target;
    const FixedBits bits(t, control_mask);
    const Index count = iterations(n, bits);
#pragma omp parallel for if (count >= parallel_threshold)
    for (Index k = 0; k < count; ++k) {
        const Index i0 = bits(k);
        state[i0] *= d0;
        state[i0 | t] *= d1;
    }
}

void flip_single(Complex* state, Qubit n, Qubit target, Index control_mask) {
    const Index t = Index{1} << target;
    const FixedBits bits(t, control_mask);
    const Index count = iterations(n, bits);
#pragma omp parallel for if (count >= parallel_threshold)
    for (Index k = 0; k < count; ++k) {
        const Index i0 = bits(k);
        std::swap(state[i0], state[i0 | t]);
    }
}

void swap_pair(Complex* state, Qubit n, Qubit a, Qubit b, Index control_mask) {
    const Index ma = Index{1} << a, mb = Index{1} << b;
    const FixedBits bits(ma | mb, control_mask);
    const Index count = iterations(n, bits);
#pragma omp parallel for if (count >= parallel_threshold)
    for (Index k = 0; k < count; ++k) {
        const Index i = bits(k);
        std::swap(state[i | ma], state[i | mb]);
    }
}

void dense_single(Complex* state, Qubit n, Qubit target, Index control_mask, const Complex m[4]) {
    const Index t = Index{1} << target;
    const Complex m00 = m[0], m01 = m[1], m10 = m[2], m11 = m[3];
    if (control_mask == 0) {
        // The common case: the pair index comes from one bit insertion.
        const Index low = t - 1;
        const Index count = Index{1} << (n - 1);
#pragma omp parallel for if (count >= parallel_threshold)
        for (Index k = 0; k < count; ++k) {
            const Index i0 = ((k & ~low) << 1) | (k & low), i1 = i0 | t;
            const Complex a = state[i0], b = state[i1];
            state[i0] = m00 * a + m01 * b;
            state[i1] = m10 * a + m11 * b;
        }
        return;
    }
    const FixedBits bits(t, control_mask);
    const Index count = iterations(n, bits);
#pragma omp parallel for if (count >= parallel_threshold)
    for (Index k = 0; k < count; ++k) {
        const Index i0 = bits(k), i1 = i0 | t;
        const Complex a = state[i0], b = state[i1];
        state[i0] = m00 * a + m01 * b;
        state[i1] = m10 * a + m11 * b;
    }
}

}  // namespace velmora::kernels
