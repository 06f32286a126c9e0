// Encode: amplitude encoding of a state into a circuit.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "bindings.hpp"
#include "convert.hpp"
#include "uninitialised.hpp"
#include "velmora/encode.hpp"

namespace velmora::bind {

namespace {

struct Encoder {
    Circuit circuit;

    void amplitude_encode(py::handle qubits, py::handle values) {
        const auto q = to_qubits(qubits);
        const auto v = py::array_t<std::complex<double>, py::array::c_style | py::array::forcecast>::ensure(values);
        if (!v) throw py::type_error("amplitude_encode needs a vector of numbers");
        if (v.ndim() != 1) throw py::value_error("amplitude_encode needs a one-dimensional vector");
        circuit = velmora::amplitude_encode(q, std::span(v.data(), static_cast<size_t>(v.size())));
    }
};

}  // namespace

void bind_encoder(py::module_& m) {
    py::class_<Encoder>(m, "Encode", R"doc(Encode(): builds state-preparation circuits.

amplitude_encode(qubits, v) prepares the circuit for sum_k v[k] |k>, bit b of k
on qubits[b], exactly (signs and phases included, no global phase);
get_circuit() returns it.

Example:
    >>> enc = Encode()
    >>> enc.amplitude_encode([0, 1], [0.5, 0.5, 0.5, -0.5])
    >>> circuit = enc.get_circuit()
)doc")
        .def(py::init<>())
        .def("amplitude_encode", &Encoder::amplitude_encode, py::arg("qubits"), py::arg("data"),
             "amplitude_encode(qubits, v) -> None\n\nv must hold 2^len(qubits) real or complex numbers of norm 1 "
             "(within 1e-8); otherwise ValueError.")
        .def(
            "get_circuit", [](const Encoder& e) { return e.circuit; },
            "get_circuit() -> QCircuit: the circuit of the last amplitude_encode (empty before).");
    refuse_uninitialised<Encoder>("Encode");
}

}  // namespace velmora::bind
