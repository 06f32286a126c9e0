// Our calls at interpreter exit. When the program ends while daemon threads
// are inside a call of ours, CPython 3.12 ends each of them the moment it
// tries to take the GIL back, with pthread_exit: a forced unwind through
// whatever C++ frames the thread is in. Frames holding Python references
// then release them without the GIL (a crash while the interpreter tears
// itself down), and a noexcept frame on the way calls std::terminate.
//
// So such a thread never unwinds: at exit it parks, holding nothing, until
// the process ends. Every place where a thread of ours could meet the exit
// parks it instead: retaking the GIL (retake_gil), entering a call
// (CallGuard) and the interrupt checks of long loops. And because a thread
// inside a Python call made from our code (numpy, a callback) would meet the
// exit inside the interpreter, out of our reach, a hook that runs at the
// start of exit, before the interpreter stops any thread, gives the GIL away
// until every thread inside our calls has left them or parked.
//
// Everything here lives once per process (one shared library), whichever
// extension module a thread is in.
#pragma once

#include <Python.h>

namespace velmora::host {

// Registers the exit hook and notes the main thread, once per process. Needs
// the GIL; later calls cost an atomic load.
void install_process_hooks();

// True on the main thread (the one that handles signals and runs the exit).
bool on_main_thread();

// True once the interpreter's exit has begun, on every thread but the one
// running it: such a thread must neither take the GIL back nor return into
// the interpreter through our frames. No GIL needed.
bool must_park();

// Never returns: the thread sleeps until the process ends. It must hold
// neither the GIL nor any lock another thread may need.
[[noreturn]] void park_forever();

// park_forever for a thread that holds the GIL: gives it away first.
[[noreturn]] void park_holding_gil();

// PyEval_RestoreThread(state), except at exit, where the thread parks
// instead of being ended in the middle of our frames. An ordinary function on
// purpose: never call it from a destructor or any other noexcept frame.
void retake_gil(PyThreadState* state);

// Marks the thread as inside one of our calls for its lifetime, so that the
// exit hook waits for it; a thread entering a call after exit began parks
// here. Constructed with the GIL held.
class CallGuard {
public:
    CallGuard();
    ~CallGuard();
    CallGuard(const CallGuard&) = delete;
    CallGuard& operator=(const CallGuard&) = delete;
};

}  // namespace velmora::host
