// velmora3.core: circuits, programs, gates and the state-vector simulator.
#include "bindings.hpp"

PYBIND11_MODULE(core, m) {
    m.doc() = "Quantum circuits, programs, gates and the CPUQVM state-vector simulator.";
    velmora::bind::bind_gates(m);
    velmora::bind::bind_circuits(m);
    velmora::bind::bind_simulator(m);
    velmora::bind::bind_encoder(m);
}
