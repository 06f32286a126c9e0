// The kernel bodies, compiled once per instruction-set variant: a variant's
// source file includes the standard headers, opens its target region and then
// this file, with VELMORA_KERNEL_VARIANT naming the variant's namespace. Only
// code defined here gets the variant's instructions, so the variants never
// share a compiled inline function.
//
// Amplitudes are handled two at a time in vectors [re0, im0, re1, im1]
// (VELMORA_KERNEL_WIDE: one AVX register; otherwise two 16-byte registers).
// A complex product c * x is re(c) * x + [-im(c), im(c)] * swap(x): the same
// products and sums, in the same order, as the scalar formula, so every
// variant gives the same bits.

namespace velmora::kernels::VELMORA_KERNEL_VARIANT {

#if VELMORA_KERNEL_WIDE
// One 32-byte register (AVX).
typedef double V __attribute__((vector_size(32)));
typedef long long VI __attribute__((vector_size(32)));

inline void make(V& v, double a, double b, double c, double d) { v = V{a, b, c, d}; }
inline void swap_re_im(V& out, const V& x) { out = __builtin_shuffle(x, VI{1, 0, 3, 2}); }
inline void swap_amplitudes(V& v) { v = __builtin_shuffle(v, VI{2, 3, 0, 1}); }
inline void first_twice(V& out, const V& v) { out = __builtin_shuffle(v, VI{0, 1, 0, 1}); }
inline void second_twice(V& out, const V& v) { out = __builtin_shuffle(v, VI{2, 3, 2, 3}); }
// [first amplitude of `first`, second amplitude of `second`]
inline void join(V& out, const V& first, const V& second) { out = __builtin_shuffle(first, second, VI{0, 1, 6, 7}); }
#else
// Two 16-byte registers (SSE2, NEON), so that no shuffle crosses a register.
typedef double Half __attribute__((vector_size(16)));
typedef long long HalfI __attribute__((vector_size(16)));
struct V {
    Half lo, hi;
};
inline V operator*(const V& a, const V& b) { return {a.lo * b.lo, a.hi * b.hi}; }
inline V operator+(const V& a, const V& b) { return {a.lo + b.lo, a.hi + b.hi}; }

inline void make(V& v, double a, double b, double c, double d) { v = {Half{a, b}, Half{c, d}}; }
inline void swap_re_im(V& out, const V& x) {
    out = {__builtin_shuffle(x.lo, HalfI{1, 0}), __builtin_shuffle(x.hi, HalfI{1, 0})};
}
inline void swap_amplitudes(V& v) { v = {v.hi, v.lo}; }
inline void first_twice(V& out, const V& v) { out = {v.lo, v.lo}; }
inline void second_twice(V& out, const V& v) { out = {v.hi, v.hi}; }
inline void join(V& out, const V& first, const V& second) { out = {first.lo, second.hi}; }
#endif

// Coefficients for the two amplitudes of a vector: x -> re * x + im * swap(x).
struct Coef2 {
    V re, im;
    Coef2(Complex lane0, Complex lane1) {
        make(re, lane0.real(), lane0.real(), lane1.real(), lane1.real());
        make(im, -lane0.imag(), lane0.imag(), -lane1.imag(), lane1.imag());
    }
    explicit Coef2(Complex both) : Coef2(both, both) {}
};

inline void load(V& v, const double* p) { std::memcpy(&v, p, sizeof v); }
inline void store(double* p, const V& v) { std::memcpy(p, &v, sizeof v); }

inline void cmul(V& out, const Coef2& c, const V& x) {
    V swapped;
    swap_re_im(swapped, x);
    out = c.re * x + c.im * swapped;
}

// Keeps amplitude 0 of `before` and amplitude 1 of `after`: the pair's first
// amplitude has qubit 0 clear, so a control on qubit 0 leaves it alone.
inline void keep_low_lane(V& after, const V& before) { join(after, before, after); }

// Calls run(first_index, length) for the counters [begin, end) of `bits`, cut
// into runs of consecutive indices.
// The index after a run's last one is found by stepping over the fixed bits
// with one carry, so short runs cost a few instructions each.
template <class Run>
inline void for_runs(const FixedBits& bits, Index begin, Index end, Run& run) {
    if (begin >= end) return;
    const Index run_len = Index{1} << std::min<Qubit>(bits.run_log2(), 62);
    const Index fixed = bits.mask(), ones = bits.ones();
    Index k = begin, index = bits(begin);
    while (true) {
        const Index len = std::min(run_len - (k & (run_len - 1)), end - k);
        run(index, len);
        k += len;
        if (k >= end) break;
        index = ((((index + len - 1) | fixed) + 1) & ~fixed) | ones;
    }
}

// for_runs over all 2^(n - fixed) counters, split across the OpenMP team in
// equal contiguous parts when `parallel` is set and the work is large enough.
// Parts are multiples of 8 counters: threads never share a cache line, and
// every run length stays even when counter 0's bit is free.
template <class Run>
inline void for_all_runs(const FixedBits& bits, Qubit n, bool parallel, Run run) {
    const Index count = Index{1} << (n - static_cast<Qubit>(bits.count()));
#ifdef _OPENMP
    if (parallel && count >= parallel_threshold && engine_threads() > 1) {
#pragma omp parallel
        {
            const Index threads = static_cast<Index>(omp_get_num_threads());
            const Index id = static_cast<Index>(omp_get_thread_num());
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

// Applies a two-amplitude operation to every pair that differs only in
// `target` and has all control bits 1.
//   on_vector_pair(a, b): a holds two amplitudes with the target bit 0 and b
//     their partners; `low_control` tells that qubit 0 is a control, so only
//     the second amplitude of each vector may change;
//   on_adjacent(v): for target 0, v = [amplitude with bit 0 clear, partner].
template <class OnVectorPair, class OnAdjacent>
inline void for_pairs(Complex* state, Qubit n, Qubit target, Index control_mask, bool parallel,
                      OnVectorPair on_vector_pair, OnAdjacent on_adjacent) {
    double* s = reinterpret_cast<double*>(state);
    // The operations are copied into each run's frame: the compiler then knows
    // that stores to the state do not change their coefficients.
    if (target == 0) {
        const FixedBits bits(0, control_mask >> 1);
        for_all_runs(bits, n - 1, parallel, [s, on_adjacent](Index first, Index len) {
            const OnAdjacent op = on_adjacent;
            double* p = s + 4 * first;
            for (Index x = 0; x < len; ++x) {
                V v;
                load(v, p + 4 * x);
                op(v);
                store(p + 4 * x, v);
            }
        });
        return;
    }
    const Index t = Index{1} << target;
    const FixedBits bits(t, control_mask & ~Index{1});
    auto pairs_loop = [s, t, on_vector_pair](auto low_control) {
        return [s, t, on_vector_pair](Index first, Index len) {
            const OnVectorPair op = on_vector_pair;
            double* pa = s + 2 * first;
            double* pb = s + 2 * (first + t);
            for (Index x = 0; x < 2 * len; x += 4) {
                V a, b;
                load(a, pa + x);
                load(b, pb + x);
                op(a, b, decltype(low_control)::value);
                store(pa + x, a);
                store(pb + x, b);
            }
        };
    };
    if (control_mask & 1)
        for_all_runs(bits, n, parallel, pairs_loop(std::true_type{}));
    else
        for_all_runs(bits, n, parallel, pairs_loop(std::false_type{}));
}

inline void phase_on_mask(Complex* state, Qubit n, Index mask, Complex phase, bool parallel) {
    const Coef2 coef(phase);
    double* s = reinterpret_cast<double*>(state);
    const FixedBits bits(0, mask & ~Index{1});
    auto loop = [s, coef](auto low) {
        return [s, coef](Index first, Index len) {
            const Coef2 c = coef;
            double* p = s + 2 * first;
            for (Index x = 0; x < 2 * len; x += 4) {
                V v, out;
                load(v, p + x);
                cmul(out, c, v);
                if (decltype(low)::value) keep_low_lane(out, v);
                store(p + x, out);
            }
        };
    };
    if (mask & 1)
        for_all_runs(bits, n, parallel, loop(std::true_type{}));
    else
        for_all_runs(bits, n, parallel, loop(std::false_type{}));
}

inline void diagonal_single(Complex* state, Qubit n, Qubit target, Index control_mask, Complex d0, Complex d1,
                            bool parallel) {
    const Coef2 c0(d0), c1(d1), both(d0, d1);
    for_pairs(
        state, n, target, control_mask, parallel,
        [=](V& a, V& b, bool low_control) {
            V a2, b2;
            cmul(a2, c0, a);
            cmul(b2, c1, b);
            if (low_control) {
                keep_low_lane(a2, a);
                keep_low_lane(b2, b);
            }
            a = a2;
            b = b2;
        },
        [=](V& v) {
            V out;
            cmul(out, both, v);
            v = out;
        });
}

inline void flip_single(Complex* state, Qubit n, Qubit target, Index control_mask, bool parallel) {
    for_pairs(
        state, n, target, control_mask, parallel,
        [](V& a, V& b, bool low_control) {
            if (low_control) {
                const V a0 = a;
                join(a, a, b);
                join(b, b, a0);
            } else {
                const V a0 = a;
                a = b;
                b = a0;
            }
        },
        [](V& v) { swap_amplitudes(v); });
}

inline void dense_single(Complex* state, Qubit n, Qubit target, Index control_mask, const Complex m[4],
                         bool parallel) {
    const Coef2 m00(m[0]), m01(m[1]), m10(m[2]), m11(m[3]);
    const Coef2 first_column(m[0], m[2]), second_column(m[1], m[3]);
    for_pairs(
        state, n, target, control_mask, parallel,
        [=](V& a, V& b, bool low_control) {
            V t0, t1, a2, b2;
            cmul(t0, m00, a);
            cmul(t1, m01, b);
            a2 = t0 + t1;
            cmul(t0, m10, a);
            cmul(t1, m11, b);
            b2 = t0 + t1;
            if (low_control) {
                keep_low_lane(a2, a);
                keep_low_lane(b2, b);
            }
            a = a2;
            b = b2;
        },
        [=](V& v) {
            V a, b, t0, t1;
            first_twice(a, v);
            second_twice(b, v);
            cmul(t0, first_column, a);
            cmul(t1, second_column, b);
            v = t0 + t1;
        });
}

inline void swap_pair(Complex* state, Qubit n, Qubit a, Qubit b, Index control_mask, bool parallel) {
    const Index ma = Index{1} << a, mb = Index{1} << b;
    double* s = reinterpret_cast<double*>(state);
    const FixedBits bits(ma | mb, control_mask);
    for_all_runs(bits, n, parallel, [&](Index first, Index len) {
        double* pa = s + 2 * (first | ma);
        double* pb = s + 2 * (first | mb);
        for (Index x = 0; x < 2 * len; ++x) std::swap(pa[x], pb[x]);
    });
}

}  // namespace velmora::kernels::VELMORA_KERNEL_VARIANT
