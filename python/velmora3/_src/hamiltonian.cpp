// velmora3.hamiltonian: Pauli operators.
#include <pybind11/pybind11.h>

namespace py = pybind11;

PYBIND11_MODULE(hamiltonian, m) {
    m.doc() = "Pauli operators.";
    py::module_::import("velmora3.quantum_info");
}
