// How many threads the engine's kernels may use. After fork() the child
// process has only the forking thread, but the OpenMP runtime still believes
// in the parent's thread team and would wait for it forever at the first
// parallel region; so a forked child runs every kernel on its one thread.
#pragma once

#include <atomic>

#ifdef _OPENMP
#include <omp.h>
#endif

namespace velmora {

// Set by the fork handler in the child (engine/src/fork.cpp).
extern std::atomic<bool> forked_child;

inline int engine_threads() {
#ifdef _OPENMP
    if (forked_child.load(std::memory_order_relaxed)) return 1;
    return omp_get_max_threads();
#else
    return 1;
#endif
}

}  // namespace velmora
