/*
 * Keeps a per-thread chain of cancellation scopes, linked through outer_, and has a scope call its
 * check at most once per check_interval, throwing Cancelled when it returns true. Scopes must end
 * in reverse order of creation, on their creating thread.
 */
#include "velmora/cancel.hpp"

namespace velmora {

namespace {

thread_local CancellationScope* innermost_scope = nullptr;

}  // namespace

CancellationScope::CancellationScope(CancelCheck check, void* context)
    : check_(check),
      context_(context),
      outer_(innermost_scope),
      next_check_(std::chrono::steady_clock::now() + check_interval) {
    innermost_scope = this;
}

CancellationScope::~CancellationScope() { innermost_scope = outer_; }

CancellationScope* CancellationScope::current() { return innermost_scope; }

void CancellationScope::poll() {
    pending_ = 0;
    const auto now = std::chrono::steady_clock::now();
    if (now < next_check_) return;
    next_check_ = now + check_interval;
    if (check_(context_)) throw Cancelled();
}

}  // namespace velmora
