/*
 * Parks the thread if must_park() demands it, otherwise runs pending signal handlers.
 */
#include "interrupts.hpp"

#include "shutdown.hpp"

namespace velmora::host {

int poll_interrupts() {
    if (must_park()) park_holding_gil();
    return PyErr_CheckSignals();
}

}  // namespace velmora::host
