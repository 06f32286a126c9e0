#include "velmora/kernels.hpp"

#include <utility>

#include "index_iteration.hpp"

namespace velmora::kernels {

namespace {

// The arithmetic works on the real and imaginary parts as plain doubles (the
// layout std::complex guarantees), which the compiler vectorises; complex
// operators would go through calls and branches for inf/NaN recovery.
struct Coef {
    double re, im;
    explicit Coef(Complex c) : re(c.real()), im(c.imag()) {}
};

// Calls op(a, b) on the two amplitudes (as double[2]) of every pair that
// differs only in `target`, a with the target bit 0, for the pairs whose
// control bits are all 1.
template <class PairOp>
void for_pairs(Complex* state, Qubit n, Qubit target, Index control_mask, bool parallel, PairOp op) {
    double* s = reinterpret_cast<double*>(state);
    if (target == 0) {
        // Neighbouring amplitudes: walk pairs, so that runs stay long.
        const FixedBits bits(0, control_mask >> 1);
        for_all_runs(bits, n - 1, parallel, [&](Index first, Index len) {
            double* p = s + 4 * first;
            for (Index x = 0; x < len; ++x) op(p + 4 * x, p + 4 * x + 2);
        });
        return;
    }
    const Index t = Index{1} << target;
    const FixedBits bits(t, control_mask);
    for_all_runs(bits, n, parallel, [&](Index first, Index len) {
        double* a = s + 2 * first;
        double* b = s + 2 * (first + t);
        for (Index x = 0; x < len; ++x) op(a + 2 * x, b + 2 * x);
    });
}

inline void multiply(double* z, const Coef& c) {
    const double re = z[0], im = z[1];
    z[0] = c.re * re - c.im * im;
    z[1] = c.re * im + c.im * re;
}

}  // namespace

void phase_on_mask(Complex* state, Qubit n, Index mask, Complex phase, bool parallel) {
    const Coef c(phase);
    double* s = reinterpret_cast<double*>(state);
    const FixedBits bits(0, mask);
    for_all_runs(bits, n, parallel, [&](Index first, Index len) {
        double* p = s + 2 * first;
        for (Index x = 0; x < len; ++x) multiply(p + 2 * x, c);
    });
}

void diagonal_single(Complex* state, Qubit n, Qubit target, Index control_mask, Complex d0, Complex d1,
                     bool parallel) {
    const Coef c0(d0), c1(d1);
    for_pairs(state, n, target, control_mask, parallel, [c0, c1](double* a, double* b) {
        multiply(a, c0);
        multiply(b, c1);
    });
}

void flip_single(Complex* state, Qubit n, Qubit target, Index control_mask, bool parallel) {
    for_pairs(state, n, target, control_mask, parallel, [](double* a, double* b) {
        std::swap(a[0], b[0]);
        std::swap(a[1], b[1]);
    });
}

void swap_pair(Complex* state, Qubit n, Qubit a, Qubit b, Index control_mask, bool parallel) {
    const Index ma = Index{1} << a, mb = Index{1} << b;
    double* s = reinterpret_cast<double*>(state);
    const FixedBits bits(ma | mb, control_mask);
    for_all_runs(bits, n, parallel, [&](Index first, Index len) {
        double* pa = s + 2 * (first | ma);
        double* pb = s + 2 * (first | mb);
        for (Index x = 0; x < 2 * len; ++x) std::swap(pa[x], pb[x]);
    });
}

void dense_single(Complex* state, Qubit n, Qubit target, Index control_mask, const Complex m[4], bool parallel) {
    const Coef m00(m[0]), m01(m[1]), m10(m[2]), m11(m[3]);
    for_pairs(state, n, target, control_mask, parallel, [=](double* a, double* b) {
        const double ar = a[0], ai = a[1], br = b[0], bi = b[1];
        a[0] = (m00.re * ar - m00.im * ai) + (m01.re * br - m01.im * bi);
        a[1] = (m00.re * ai + m00.im * ar) + (m01.re * bi + m01.im * br);
        b[0] = (m10.re * ar - m10.im * ai) + (m11.re * br - m11.im * bi);
        b[1] = (m10.re * ai + m10.im * ar) + (m11.re * bi + m11.im * br);
    });
}

}  // namespace velmora::kernels
