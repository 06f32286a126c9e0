/*
 * Passes each kernel call on to a table of function pointers that suits the processor. The table
 * is picked on the first call and kept for the life of the process, so the CPU test is not
 * repeated for every gate.
 */
#include "velmora/kernels.hpp"

#include "kernel_variants.hpp"

namespace velmora::kernels {

namespace {

const KernelTable& best_table() {
#ifdef VELMORA_HAVE_X86_64_V3_KERNELS
    __builtin_cpu_init();
    // The build macro only says that the wider variant was compiled in; the processor must still
    // be asked, or its instructions could fault.
    if (__builtin_cpu_supports("x86-64-v3")) return x86_64_v3_kernels;
#endif
    return generic_kernels;
}

const KernelTable& table() {
    static const KernelTable& chosen = best_table();
    return chosen;
}

}  // namespace

void phase_on_mask(Complex* state, Qubit n, Index mask, Complex phase, bool parallel) {
    table().phase_on_mask(state, n, mask, phase, parallel);
}

void diagonal_single(Complex* state, Qubit n, Qubit target, Index control_mask, Complex d0, Complex d1,
                     bool parallel) {
    table().diagonal_single(state, n, target, control_mask, d0, d1, parallel);
}

void flip_single(Complex* state, Qubit n, Qubit target, Index control_mask, bool parallel) {
    table().flip_single(state, n, target, control_mask, parallel);
}

void swap_pair(Complex* state, Qubit n, Qubit a, Qubit b, Index control_mask, bool parallel) {
    table().swap_pair(state, n, a, b, control_mask, parallel);
}

void dense_single(Complex* state, Qubit n, Qubit target, Index control_mask, const Complex m[4], bool parallel) {
    table().dense_single(state, n, target, control_mask, m, parallel);
}

}  // namespace velmora::kernels
