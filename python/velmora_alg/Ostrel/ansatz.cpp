#include "ansatz.hpp"

#include "convert.hpp"
#include "error_text.hpp"
#include "finite_checks.hpp"
#include "framework_gates.hpp"
#include "python_ops.hpp"

namespace velmora_alg::ostrel {

namespace {

// More rotations than this (about 2^24, some gigabytes of gates) are refused.
constexpr unsigned long long max_rotations = 1ull << 24;

}  // namespace

velmora::Circuit ansatz_circuit(py::handle qlist, py::handle para, py::handle depth) {
    const auto n = static_cast<py::ssize_t>(length(qlist));
    const py::object layers_object = checked(PyNumber_Index(depth.ptr()));
    velmora::Circuit circuit;
    // An empty register gets no gate whatever the depth.
    if (n == 0) return circuit;
    int overflow = 0;
    const long long layers = PyLong_AsLongLongAndOverflow(layers_object.ptr(), &overflow);
    if (layers == -1 && PyErr_Occurred()) throw py::error_already_set();
    // Refused before any gate is made: the circuit would not fit in memory.
    if (overflow > 0 || (layers > 0 && static_cast<unsigned long long>(n) > max_rotations / static_cast<unsigned long long>(layers)))
        (ErrorText() << "an ansatz of " << static_cast<long long>(n) << " qubits and " << py::str(layers_object)
                     << " layers has too many gates to build")
            .raise(PyExc_MemoryError);
    for (long long i = 0; i < layers; ++i) {
        for (py::ssize_t j = 0; j < n; ++j) {
            const py::object qubit = item(qlist, j);
            const double angle = finite_angle(item(para, j + n * i), "para");
            circuit.append(framework_gate(velmora::GateKind::RY, {qubit}, {angle}));
        }
        for (py::ssize_t j = 0; j + 1 < n; ++j) {
            const velmora::Gate target = framework_gate(velmora::GateKind::X, {item(qlist, j + 1)});
            const auto control = framework_controls(item(qlist, j));
            circuit.append(target.controlled(control));
        }
    }
    return circuit;
}

}  // namespace velmora_alg::ostrel
