// Encode: amplitude encoding of a state into a circuit.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cmath>
#include <string>
#include <vector>

#include "bindings.hpp"
#include "convert.hpp"
#include "host/without_gil.hpp"
#include "uninitialised.hpp"
#include "velmora/encode.hpp"
#include "velmora/memory.hpp"

namespace velmora::bind {

namespace {

struct Encoder {
    Circuit circuit;

    void amplitude_encode(py::handle qubits, py::handle values) {
        const auto q = to_qubits(qubits);
        // The amplitude count is known from the qubits: a vector of another
        // length is refused before numpy copies it (a range of 2**40 items
        // would otherwise be converted first).
        const Py_ssize_t claimed = PyObject_Length(values.ptr());
        if (claimed < 0) {
            if (!PyErr_ExceptionMatches(PyExc_TypeError)) throw py::error_already_set();
            PyErr_Clear();   // no len(): numpy's conversion decides
        } else if (q.size() > 40 || static_cast<size_t>(claimed) != (size_t{1} << q.size())) {
            throw py::value_error("amplitude_encode needs 2^" + std::to_string(q.size()) + " amplitudes, got " +
                                  std::to_string(claimed));
        }
        if (q.size() <= 40)
            check_fits(std::ldexp(2.0 * sizeof(std::complex<double>), static_cast<int>(q.size())),
                       "the amplitudes of " + std::to_string(q.size()) + " qubits");
        const auto v = py::array_t<std::complex<double>, py::array::c_style | py::array::forcecast>::ensure(values);
        if (!v) throw py::type_error("amplitude_encode needs a vector of numbers");
        if (v.ndim() != 1) throw py::value_error("amplitude_encode needs a one-dimensional vector");
        const std::span<const std::complex<double>> amplitudes(v.data(), static_cast<size_t>(v.size()));
        if (q.size() < 12) {   // microseconds: not worth handing the GIL over
            circuit = velmora::amplitude_encode(q, amplitudes);
            return;
        }
        // The encoding reads its own copy: another thread may write to the
        // caller's array meanwhile.
        const std::vector<std::complex<double>> copy(amplitudes.begin(), amplitudes.end());
        circuit = velmora::host::without_gil([&] { return velmora::amplitude_encode(q, copy); });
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
