// The kernels compiled for AVX2 and FMA; chosen at run time when the
// processor has them (see kernels.cpp).
#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

#include "index_iteration.hpp"
#include "kernel_variants.hpp"

#ifdef VELMORA_HAVE_X86_64_V3_KERNELS

#pragma GCC push_options
#pragma GCC target("arch=x86-64-v3")

#define VELMORA_KERNEL_WIDE 1
#define VELMORA_KERNEL_VARIANT x86_64_v3
#include "kernels_body.hpp"

#pragma GCC pop_options

namespace velmora::kernels {

const KernelTable x86_64_v3_kernels{x86_64_v3::phase_on_mask, x86_64_v3::diagonal_single, x86_64_v3::flip_single,
                                    x86_64_v3::swap_pair, x86_64_v3::dense_single};

}  // namespace velmora::kernels

#endif
