// Stopping long engine work from outside. The engine cannot know why work
// should stop (a user pressed Ctrl-C, the host process is shutting down):
// the code that starts the work installs a check for its thread, and the
// engine's long loops ask it every `check_interval` of work. A check that
// answers true makes the loop throw Cancelled; the work is then abandoned,
// and the objects the caller owns stay as they were before the call or as
// valid partial results (a state that received some of its gates).
#pragma once

#include <chrono>
#include <cstdint>
#include <stdexcept>

namespace velmora {

class Cancelled : public std::runtime_error {
public:
    Cancelled() : std::runtime_error("the work was cancelled") {}
};

// Returns true when the work of this thread should stop. Called on the
// thread that installed it, outside any parallel region, at most about every
// `check_interval` of work.
using CancelCheck = bool (*)(void* context);

// A tenth of a second: Ctrl-C feels immediate, and a check that has to wait
// for a lock (the GIL, when another Python thread runs) costs little.
inline constexpr std::chrono::milliseconds check_interval{100};

// Installs a check for the current thread for this object's lifetime (scopes
// nest: the inner one is asked while it lives). Work with no scope installed
// is never cancelled.
class CancellationScope {
public:
    CancellationScope(CancelCheck check, void* context);
    ~CancellationScope();
    CancellationScope(const CancellationScope&) = delete;
    CancellationScope& operator=(const CancellationScope&) = delete;

    // Counts `work` units (amplitude updates, entries, ...) done by the
    // thread; once enough have been done to be worth a clock reading, and a
    // check interval has passed, asks the check and throws Cancelled when it
    // says stop.
    void add_work(std::uint64_t work) {
        pending_ += work;
        if (pending_ >= work_per_clock_reading) poll();
    }

    // Asks the check now if an interval has passed since it was last asked.
    void poll();

    // The innermost scope of this thread, nullptr when none is installed.
    static CancellationScope* current();

private:
    // About a millisecond of the cheapest work: reading the clock this often
    // costs nothing measurable, and a check interval is never overrun by much.
    static constexpr std::uint64_t work_per_clock_reading = std::uint64_t{1} << 20;

    CancelCheck check_;
    void* context_;
    CancellationScope* outer_;
    std::uint64_t pending_ = 0;
    std::chrono::steady_clock::time_point next_check_;
};

// The handle a long loop keeps: looks up the thread's scope once, so that a
// loop over many small steps pays one well-predicted branch per step.
class CancellationPoint {
public:
    CancellationPoint() : scope_(CancellationScope::current()) {}

    // add_work on the thread's scope; nothing when none is installed.
    void add_work(std::uint64_t work) {
        if (scope_) scope_->add_work(work);
    }

private:
    CancellationScope* scope_;
};

}  // namespace velmora
