#include "shutdown.hpp"

#include <pthread.h>
#include <pythread.h>

#include <atomic>
#include <chrono>
#include <cxxabi.h>
#include <thread>

namespace velmora::host {

namespace {

// How long the exit hook waits for threads inside our calls; a thread still
// inside then (a callback of the caller's that never returns) is left to the
// interpreter.
constexpr std::chrono::seconds longest_exit_wait{5};

std::atomic<bool> hooks_installed{false};
std::atomic<bool> exit_begun{false};
std::atomic<unsigned long> main_thread_ident{0};

// Threads inside at least one of our calls, and this thread's depth of them.
std::atomic<int> threads_in_calls{0};
thread_local int call_depth = 0;

bool interpreter_finalizing() {
#if PY_VERSION_HEX >= 0x030D0000
    return Py_IsFinalizing();
#else
    return _Py_IsFinalizing();
#endif
}

void leave_calls() {
    if (call_depth > 0) threads_in_calls.fetch_sub(1, std::memory_order_acq_rel);
    call_depth = 0;
}

// Runs at the start of the interpreter's exit (an atexit function; the
// interpreter is intact and holds every thread's state), on the thread that
// exits, with the GIL.
PyObject* begin_exit(PyObject*, PyObject*) {
    main_thread_ident.store(PyThread_get_thread_ident(), std::memory_order_relaxed);
    exit_begun.store(true, std::memory_order_release);
    const int own = call_depth > 0 ? 1 : 0;
    if (threads_in_calls.load(std::memory_order_acquire) > own) {
        PyThreadState* state = PyEval_SaveThread();
        const auto deadline = std::chrono::steady_clock::now() + longest_exit_wait;
        while (threads_in_calls.load(std::memory_order_acquire) > own && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        PyEval_RestoreThread(state);
    }
    Py_RETURN_NONE;
}

PyMethodDef begin_exit_def{"_velmora_begin_exit", &begin_exit, METH_NOARGS,
                           "Parks the threads inside velmora calls before the interpreter exits."};

// A forked child's only thread is the one that forked: it is the main
// thread there, as the interpreter itself decides after fork, and the only
// thread that can be inside one of our calls (the exit hook would otherwise
// wait for copies of threads that do not exist).
void note_forked_child() {
    main_thread_ident.store(PyThread_get_thread_ident(), std::memory_order_relaxed);
    threads_in_calls.store(call_depth > 0 ? 1 : 0, std::memory_order_relaxed);
}

bool register_exit_hook() {
    PyObject* atexit = PyImport_ImportModule("atexit");
    if (!atexit) return false;
    PyObject* hook = PyCFunction_New(&begin_exit_def, nullptr);
    PyObject* done = hook ? PyObject_CallMethod(atexit, "register", "O", hook) : nullptr;
    Py_XDECREF(done);
    Py_XDECREF(hook);
    Py_DECREF(atexit);
    return done != nullptr;
}

unsigned long interpreter_main_thread() {
    PyObject* threading = PyImport_ImportModule("threading");
    PyObject* main = threading ? PyObject_CallMethod(threading, "main_thread", nullptr) : nullptr;
    PyObject* ident = main ? PyObject_GetAttrString(main, "ident") : nullptr;
    const unsigned long value = ident ? PyLong_AsUnsignedLong(ident) : 0;
    Py_XDECREF(ident);
    Py_XDECREF(main);
    Py_XDECREF(threading);
    if (PyErr_Occurred()) {
        PyErr_Clear();
        return PyThread_get_thread_ident();
    }
    return value;
}

}  // namespace

void install_process_hooks() {
    if (hooks_installed.load(std::memory_order_acquire)) return;
    // The GIL makes this check-and-set atomic: set first, so that a thread
    // that gets the GIL while the imports below run does not install twice.
    hooks_installed.store(true, std::memory_order_release);
    main_thread_ident.store(interpreter_main_thread(), std::memory_order_relaxed);
    pthread_atfork(nullptr, nullptr, &note_forked_child);
    if (!register_exit_hook()) {
        // Without the hook, finalisation itself still parks threads that
        // retake the GIL; an import failing this early is not worth a
        // failed call.
        PyErr_Clear();
    }
}

bool on_main_thread() { return PyThread_get_thread_ident() == main_thread_ident.load(std::memory_order_relaxed); }

bool must_park() {
    if (!exit_begun.load(std::memory_order_acquire) && !interpreter_finalizing()) return false;
    return !on_main_thread();
}

void park_forever() {
    leave_calls();
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

void park_holding_gil() {
    (void)PyEval_SaveThread();
    park_forever();
}

void retake_gil(PyThreadState* state) {
    if (must_park()) park_forever();
    try {
        PyEval_RestoreThread(state);
    } catch (abi::__forced_unwind&) {
        // Exit began between the check and the retake, and the interpreter
        // is ending this thread. Never leaving this handler means no frame
        // of ours unwinds and no rethrow is owed.
        park_forever();
    }
}

CallGuard::CallGuard() {
    install_process_hooks();
    if (must_park()) park_holding_gil();
    if (call_depth++ == 0) threads_in_calls.fetch_add(1, std::memory_order_acq_rel);
}

CallGuard::~CallGuard() {
    if (call_depth > 0 && --call_depth == 0) threads_in_calls.fetch_sub(1, std::memory_order_acq_rel);
}

}  // namespace velmora::host
