// The kernels for the compiler's default instruction set.
#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

#include "index_iteration.hpp"
#include "kernel_variants.hpp"

#define VELMORA_KERNEL_WIDE 0
#define VELMORA_KERNEL_VARIANT generic
#include "kernels_body.hpp"

namespace velmora::kernels {

const KernelTable generic_kernels{generic::phase_on_mask, generic::diagonal_single, generic::flip_single,
                                  generic::swap_pair, generic::dense_single};

}  // namespace velmora::kernels
