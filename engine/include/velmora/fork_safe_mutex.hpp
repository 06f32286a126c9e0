// A mutex that a forked child finds unlocked. fork() copies every mutex in
// the state the parent's threads left it: one held by a thread that was
// sampling at that moment stays held forever in the child, whose copy of
// that thread does not exist, and the child's first run would hang. Each
// fork_safe mutex notes the fork generation it was made for; in a child
// (where the generation has moved on) it is made anew before its first use.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace velmora {

// How many forks lie between the process that loaded the engine and this
// one: 0 in the parent, raised by the engine's fork handler in each child.
std::uint64_t fork_generation();

class ForkSafeMutex {
public:
    ForkSafeMutex() : generation_(fork_generation()) {}
    ForkSafeMutex(const ForkSafeMutex&) = delete;
    ForkSafeMutex& operator=(const ForkSafeMutex&) = delete;

    void lock() {
        renew_after_fork();
        mutex_.lock();
    }
    bool try_lock() {
        renew_after_fork();
        return mutex_.try_lock();
    }
    void unlock() { mutex_.unlock(); }

private:
    void renew_after_fork() {
        if (generation_.load(std::memory_order_acquire) != fork_generation()) renew();
    }
    void renew();

    std::mutex mutex_;
    std::atomic<std::uint64_t> generation_;
};

}  // namespace velmora
