#include "threads.hpp"

#include <pthread.h>

namespace velmora {

std::atomic<bool> forked_child{false};

namespace {

// Runs in the child right after fork(): only async-signal-safe work here.
void mark_forked_child() { forked_child.store(true, std::memory_order_relaxed); }

// Registered when the engine library is loaded, before any fork could
// inherit a thread team from it.
const int fork_handler_registered = pthread_atfork(nullptr, nullptr, &mark_forked_child);

}  // namespace

}  // namespace velmora
