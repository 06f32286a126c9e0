// velmora3.quantum_info: state vectors.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "convert.hpp"
#include "host/without_gil.hpp"
#include "uninitialised.hpp"
#include "velmora/state_vector.hpp"

namespace py = pybind11;
using velmora::StateVector;

PYBIND11_MODULE(quantum_info, m) {
    m.doc() = "State vectors of the velmora3 engine.";
    // This must run before evolve can work: its argument converts to velmora::Circuit, and
    // pybind11 raises TypeError for a class that no loaded module has registered.
    py::module_::import("velmora3.core");   // registers QCircuit

    py::class_<StateVector>(m, "StateVector", R"doc(StateVector(n): the all-zero state of n qubits.

evolve(circuit) returns a new evolved state; ndarray() its 2^n complex
amplitudes (qubit 0 least significant).

Example:
    >>> from velmora3.core import QCircuit, H
    >>> StateVector(1).evolve(QCircuit() << H(0)).ndarray()
    array([0.70710678+0.j, 0.70710678+0.j])
)doc")
        .def(py::init([](py::handle n) { return StateVector(velmora::bind::to_qubit(n, "number of qubits")); }),
             py::arg("n"))
        .def_property_readonly("n_qubits", &StateVector::n_qubits, "The number of qubits.")
        .def(
            "evolve",
            [](const StateVector& s, const velmora::Circuit& c) {
                // The circuit is copied while the GIL is held: another thread may
                // append to it during the run. The state itself never changes.
                const velmora::Circuit circuit = c;
                velmora::check_state_copies_fit(s.n_qubits(), 3);
                // The lambda captures by reference, which holds because without_gil runs it on
                // this thread before returning. It touches only C++ objects. If a signal handler
                // raises, the partly evolved copy is dropped and the exception reaches Python,
                // with s as it was.
                return velmora::host::without_gil([&] {
                    StateVector out = s;
                    out.apply(circuit);
                    return out;
                });
            },
            py::arg("circuit"), "evolve(circuit) -> StateVector: the state after the circuit; this one is unchanged.")
        .def(
            "ndarray",
            [](const StateVector& s) {
                velmora::check_state_copies_fit(s.n_qubits(), 3);
                const auto amps = s.amplitudes();
                // The array gets its own memory, so writing to it in Python cannot alter the
                // state. At 16 bytes per amplitude, 30 qubits need 16 GiB here.
                py::array_t<std::complex<double>> out(static_cast<py::ssize_t>(amps.size()));
                std::copy(amps.begin(), amps.end(), out.mutable_data());
                return out;
            },
            "ndarray() -> numpy.ndarray: the amplitudes as complex128, qubit 0 least significant.")
        .def("__len__", [](const StateVector& s) { return s.size(); });
    // Stays after the class_ definition: refuse_uninitialised looks the type up and throws
    // std::logic_error if it is not bound yet, which would make the import fail.
    velmora::bind::refuse_uninitialised<StateVector>("StateVector");
}
