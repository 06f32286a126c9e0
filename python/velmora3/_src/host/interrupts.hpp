// Ctrl-C inside long calls. Python runs a signal's handler (KeyboardInterrupt
// for SIGINT) only when the main thread checks for signals with the GIL; code
// that runs for seconds in C++ must check itself, every ~100 ms of work.
//
// - Loops that hold the GIL call check_interrupts() each step: an atomic
//   load when no signal came.
// - Engine work runs without the GIL (without_gil.hpp): the engine asks the
//   check that without_gil installs, which on the main thread takes the GIL
//   for a moment every ~100 ms to let Python run its handlers (when
//   another Python thread holds the GIL, that moment may cost up to the
//   interpreter's switch interval, 5 ms: at most about 5%).
// Both also park the thread when the interpreter is exiting (shutdown.hpp).
#pragma once

#include <pybind11/pybind11.h>

namespace velmora::host {

// 0, or -1 with the pending exception set (what a signal handler raised).
// Parks the thread instead of returning at exit. Needs the GIL.
int poll_interrupts();

// poll_interrupts, raising the pending exception as C++ code does.
inline void check_interrupts() {
    if (poll_interrupts() < 0) throw pybind11::error_already_set();
}

}  // namespace velmora::host
