#include "without_gil.hpp"

#include "shutdown.hpp"

namespace velmora::host {

namespace {

bool never_stop(void*) { return false; }

}  // namespace

GilReleased::GilReleased() : state_((install_process_hooks(), PyEval_SaveThread())), scope_(&should_stop, this) {}

GilReleased::~GilReleased() = default;

void GilReleased::retake() {
    if (retaken_) return;
    retake_gil(state_);
    retaken_ = true;
}

void GilReleased::raise_cancelled() {
    if (!PyErr_Occurred()) PyErr_SetNone(PyExc_KeyboardInterrupt);
    throw pybind11::error_already_set();
}

// Asked by the engine every ~100 ms of work, on this thread, without the GIL.
bool GilReleased::should_stop(void* self) {
    if (must_park()) return true;   // retake() parks the thread
    if (!on_main_thread()) return false;   // only the main thread runs signal handlers
    auto* released = static_cast<GilReleased*>(self);
    PyEval_RestoreThread(released->state_);   // the main thread is never ended at exit
    bool raised = false;
    {
        // A signal handler may call into the engine with the GIL held: that
        // work must not ask this check again, which would wait for the GIL
        // this thread holds.
        const velmora::CancellationScope quiet(&never_stop, nullptr);
        raised = PyErr_CheckSignals() != 0;
    }
    released->state_ = PyEval_SaveThread();
    return raised;
}

}  // namespace velmora::host
