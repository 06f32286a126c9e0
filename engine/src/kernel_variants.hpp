// The kernels of one instruction-set variant, as a table of entry points; the
// public kernels pick the best table that this processor runs.
#pragma once

#include "velmora/types.hpp"

namespace velmora::kernels {

struct KernelTable {
    void (*phase_on_mask)(Complex*, Qubit, Index, Complex, bool);
    void (*diagonal_single)(Complex*, Qubit, Qubit, Index, Complex, Complex, bool);
    void (*flip_single)(Complex*, Qubit, Qubit, Index, bool);
    void (*swap_pair)(Complex*, Qubit, Qubit, Qubit, Index, bool);
    void (*dense_single)(Complex*, Qubit, Qubit, Index, const Complex*, bool);
};

// Plain x86-64 (SSE2) or whatever the compiler targets by default.
extern const KernelTable generic_kernels;

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VELMORA_HAVE_X86_64_V3_KERNELS 1
// AVX2 and FMA: Haswell and later, Zen and later.
extern const KernelTable x86_64_v3_kernels;
#endif

}  // namespace velmora::kernels
