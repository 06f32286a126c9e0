// Everything the engine does about fork(), in one handler: a forked child
// keeps only the thread that forked, while the parent's other threads may
// have been inside the OpenMP runtime or holding a mutex of ours.
#include <pthread.h>

#include <new>

#include "threads.hpp"
#include "velmora/fork_safe_mutex.hpp"

namespace velmora {

std::atomic<bool> forked_child{false};

namespace {

std::atomic<std::uint64_t> generation{0};

// Serialises the renewal of fork-safe mutexes in a child; itself made anew
// by the fork handler, while the child still has one thread.
std::mutex& renewal_mutex() {
    static std::mutex mutex;
    return mutex;
}

// Runs in the child right after fork(), on its only thread: only
// async-signal-safe work here.
void after_fork_in_child() {
    forked_child.store(true, std::memory_order_relaxed);
    new (&renewal_mutex()) std::mutex;
    generation.fetch_add(1, std::memory_order_release);
}

// Registered when the engine library is loaded, before any fork could
// inherit a thread team or a held lock from it.
const int fork_handler_registered = (renewal_mutex(), pthread_atfork(nullptr, nullptr, &after_fork_in_child));

}  // namespace

std::uint64_t fork_generation() { return generation.load(std::memory_order_acquire); }

void ForkSafeMutex::renew() {
    const std::lock_guard lock(renewal_mutex());
    const std::uint64_t now = fork_generation();
    if (generation_.load(std::memory_order_relaxed) == now) return;
    // The old mutex may be held by a thread that does not exist here.
    new (&mutex_) std::mutex;
    generation_.store(now, std::memory_order_release);
}

}  // namespace velmora
