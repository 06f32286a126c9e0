// velmora3.core: circuits, programs, gates and the state-vector simulator.
#include "bindings.hpp"
#include "host/shutdown.hpp"

PYBIND11_MODULE(core, m) {
    m.doc() = "Quantum circuits, programs, gates and the CPUQVM state-vector simulator.";
    velmora::bind::bind_gates(m);
    velmora::bind::bind_circuits(m);
    velmora::bind::bind_simulator(m);
    velmora::bind::bind_encoder(m);
    // Every module of ours imports this one first: from here on a daemon
    // thread inside one of our calls cannot crash the interpreter's exit.
    velmora::host::install_process_hooks();
}
