// The one way our code gives the GIL away for engine work:
//
//     const Result r = without_gil([&] { return engine_work(data); });
//
// `work` runs without the GIL, so it must hold and touch no Python object
// (copy what it reads out of Python objects first). While it runs:
// - the engine's long loops ask whether to stop (velmora/cancel.hpp): on the
//   main thread a signal handler that raised (Ctrl-C's KeyboardInterrupt)
//   stops the work, and without_gil raises that exception once it has the
//   GIL back;
// - at interpreter exit the thread parks instead of taking the GIL back
//   (shutdown.hpp), so that a daemon thread inside a call never crashes the
//   exit.
// The GIL is retaken by an ordinary function, never by a destructor: the
// interpreter may end a thread right there, and a noexcept frame would turn
// that into std::terminate.
#pragma once

#include <pybind11/pybind11.h>

#include <cxxabi.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "velmora/cancel.hpp"

namespace velmora::host {

// The state of a call whose thread gave the GIL away.
class GilReleased {
public:
    GilReleased();    // with the GIL: releases it, installs the cancellation check
    ~GilReleased();   // uninstalls the check only; retake() takes the GIL back
    GilReleased(const GilReleased&) = delete;
    GilReleased& operator=(const GilReleased&) = delete;

    // Takes the GIL back (once; later calls do nothing), or parks at exit.
    void retake();

    // After retake(), for work that was cancelled: raises the exception the
    // signal handler set (KeyboardInterrupt when none is pending).
    [[noreturn]] void raise_cancelled();

private:
    static bool should_stop(void* self);

    PyThreadState* state_;
    bool retaken_ = false;
    velmora::CancellationScope scope_;
};

template <class Work>
auto without_gil(Work&& work) -> std::invoke_result_t<Work&> {
    using Result = std::invoke_result_t<Work&>;
    static_assert(!std::is_base_of_v<pybind11::handle, std::decay_t<Result>>,
                  "work done without the GIL cannot make Python objects");
    GilReleased released;
    try {
        if constexpr (std::is_void_v<Result>) {
            work();
            released.retake();
        } else {
            Result result = work();
            released.retake();
            return result;
        }
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (const velmora::Cancelled&) {
        released.retake();
        released.raise_cancelled();
    } catch (...) {
        released.retake();
        throw;
    }
}

// Whether applying `gates` gates to a state of n qubits is long enough (a
// few milliseconds) to be worth handing the GIL over, which costs about a
// microsecond, more than a small simulation, and to need Ctrl-C.
inline bool long_engine_work(unsigned n_qubits, std::size_t gates) {
    constexpr double amplitude_updates = double(1 << 22);
    return n_qubits >= 62 || static_cast<double>(gates) * static_cast<double>(std::uint64_t{1} << n_qubits) >= amplitude_updates;
}

// without_gil(work) when `long_work`, else work() with the GIL held.
template <class Work>
auto without_gil_if(bool long_work, Work&& work) -> std::invoke_result_t<Work&> {
    if (long_work) return without_gil(work);
    return work();
}

}  // namespace velmora::host
