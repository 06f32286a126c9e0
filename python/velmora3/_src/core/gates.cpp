// QGate and the gate factories.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <array>
#include <cstdio>
#include <deque>
#include <sstream>

#include "bindings.hpp"
#include "convert.hpp"
#include "uninitialised.hpp"
#include "raw_call.hpp"
#include "velmora/gate.hpp"

namespace velmora::bind {

namespace {

// Gives Python the gate type and one positional-only factory per gate kind. Each factory is an
// instance of a single template that checks the argument count, converts qubits before angles,
// builds the engine gate and hands the caller a new reference. The printed form of a gate is again
// a factory call, so the help examples can show the same text as input and output. Properties read
// through the engine's accessors and have no setters.
std::string repr_gate(const Gate& g) {
    std::ostringstream out;
    out << g.name() << "(";
    const char* sep = "";
    // exchange returns the old separator and stores ", ", so only the first item goes without one.
    // sep carries on into the angle loop: CR prints 0, then ", 1", then ", 0.5".
    for (Qubit q : g.qubits()) out << std::exchange(sep, ", ") << q;
    for (double p : g.params()) {
        // 17 significant digits are enough to read any finite double back unchanged, so 0.1 prints
        // as 0.10000000000000001. The longest such text, like -1.7976931348623157e+308, has 24
        // characters and fits with its terminator.
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.17g", p);
        out << std::exchange(sep, ", ") << buf;
    }
    out << ")";
    if (!g.controls().empty()) {
        out << ".control([";
        // sep still holds ", " from the first list and must be emptied, or the control list would
        // open with a comma.
        sep = "";
        for (Qubit c : g.controls()) out << std::exchange(sep, ", ") << c;
        out << "])";
    }
    return out.str();
}

py::array_t<std::complex<double>> gate_matrix(const Gate& g) {
    const auto m = g.matrix();
    const py::ssize_t dim = py::ssize_t{1} << g.arity();
    py::array_t<std::complex<double>> out({dim, dim});
    // The copy is flat and its length comes from m, so m must hold exactly dim * dim entries in
    // row-major order. With arity 2 that is 16 entries for a 4 x 4 array.
    std::copy(m.begin(), m.end(), out.mutable_data());
    return out;
}

// Factory `Kind`: `Arity` qubits then `NParams` angles, positional only.
template <GateKind Kind, int Arity, int NParams>
PyObject* make_gate(PyObject*, PyObject* const* args, Py_ssize_t nargs) {
    // The interpreter calls this function directly, without pybind11's dispatcher around it, so
    // every statement that can throw belongs inside the lambda.
    return guarded([&]() -> PyObject* {
        // This check comes before any read of args, which holds just nargs entries. CR expects 2 +
        // 1 = 3.
        if (nargs != Arity + NParams) {
            const std::string fname(gate_info(Kind).name);
            throw py::type_error(fname + "() takes " + std::to_string(Arity + NParams) + " argument(s) (" +
                                 std::to_string(Arity) + " qubit(s), " + std::to_string(NParams) +
                                 " angle(s)), got " + std::to_string(nargs));
        }
        // Three slots each cover the widest factories below, TOFFOLI with three qubits and U3 with
        // three angles. A wider gate needs larger arrays.
        std::array<Qubit, 3> qubits{};
        std::array<double, 3> params{};
        for (int k = 0; k < Arity; ++k) qubits[k] = to_qubit(args[k]);
        for (int k = 0; k < NParams; ++k) params[k] = to_angle(args[Arity + k]);
        // The spans cover just the filled front of the arrays, so unused zeros are not passed on:
        // H gives one qubit and an empty angle span.
        Gate gate(Kind, std::span(qubits.data(), Arity), std::span(params.data(), NParams));
        // release gives up ownership without dropping the count, which turns the object into the
        // new reference the caller expects.
        return py::cast(std::move(gate)).release().ptr();
    });
}

// The factory's help: its own text, then the errors and an example common to all.
const char* factory_help(const char* name, const char* doc, int arity, int n_params) {
    // The returned pointers must outlive this call. A deque does not move its elements on
    // push_back, while a growing vector would move short strings and leave earlier pointers
    // dangling.
    static std::deque<std::string> texts;
    // Counting up from 0 gives distinct qubits, so the example is a valid call: arity 2 with one
    // angle yields CR(0, 1, 0.5).
    std::string example = std::string(name) + "(";
    for (int k = 0; k < arity; ++k) {
        if (k) example += ", ";
        example += std::to_string(k);
    }
    for (int k = 0; k < n_params; ++k) example += ", 0.5";
    example += ")";
    // The example appears twice, as input and as the repr it prints. This holds because 0.5 is
    // exact in binary and %.17g writes it as 0.5.
    texts.push_back(std::string(doc) +
                    "\n\nQubits are non-negative integers (int, bool, numpy integers), angles real numbers in "
                    "radians. Raises TypeError for a wrong number of arguments, a qubit that is not an integer "
                    "or an angle that is not a real number, ValueError for a negative or too large qubit or one listed "
                    "twice.\n\nExample:\n    >>> " +
                    example + "\n    " + example);
    return texts.back().c_str();
}

template <GateKind Kind, int Arity, int NParams>
void def_factory(py::module_& m, const char* name, const char* doc) {
    // The same Arity and NParams feed the check in make_gate and the help text, so the two cannot
    // disagree.
    def_fastcall(m, name, &make_gate<Kind, Arity, NParams>, factory_help(name, doc, Arity, NParams));
}

}  // namespace

void bind_gates(py::module_& m) {
    py::class_<Gate>(m, "QGate", R"doc(A quantum gate, made by a gate factory such as H(0) or CR(0, 1, pi / 2).

Properties: name (upper-case factory name), qubits (in the factory's order),
controls (extra controls added by control()), params (angles, radians).
Methods: matrix(), control(q or list), dagger().

Example:
    >>> g = CNOT(0, 1).control(2)
    >>> g.name, g.qubits, g.controls
    ('CNOT', [0, 1], [2])
)doc")
        .def_property_readonly("name", [](const Gate& g) { return std::string(g.name()); }, "Upper-case name of the gate kind.")
        .def_property_readonly(
            "qubits", [](const Gate& g) { return std::vector<Qubit>(g.qubits().begin(), g.qubits().end()); },
            "The qubits the gate acts on, in the factory's argument order (controls of CNOT, CR, CZ, TOFFOLI first).")
        .def_property_readonly("controls", [](const Gate& g) { return g.controls(); },
                               "Extra control qubits added by control(), in order.")
        .def_property_readonly(
            "params", [](const Gate& g) { return std::vector<double>(g.params().begin(), g.params().end()); },
            "The gate's angles in radians, in the factory's order.")
        .def("matrix", &gate_matrix,
             "matrix() -> numpy.ndarray\n\nThe unitary on `qubits` (first listed qubit least significant), "
             "without the extra controls, as a complex128 array.")
        .def("dagger", &Gate::dagger,
             "dagger() -> QGate\n\nThe inverse gate. Rotations and phases negate their angle, U3(t, p, l) "
             "becomes U3(-t, -l, -p), U2 the equivalent U3; self-inverse gates are returned unchanged.")
        .def(
            "control", [](const Gate& g, py::handle q) { return g.controlled(to_qubits(q)); }, py::arg("qubits"),
            "control(q or list) -> QGate\n\nA copy that acts only when every listed qubit is 1. Raises "
            "ValueError when a control is one of the gate's own qubits.")
        .def("__repr__", &repr_gate);

    refuse_uninitialised<Gate>("QGate");

    // The template numbers are qubits, then angles. They must agree with the signature in the help
    // string and with what the engine expects for the kind.
    def_factory<GateKind::H, 1, 0>(m, "H", "H(q) -> QGate\n\nHadamard gate on qubit q.");
    def_factory<GateKind::X, 1, 0>(m, "X", "X(q) -> QGate\n\nPauli X on qubit q.");
    def_factory<GateKind::Y, 1, 0>(m, "Y", "Y(q) -> QGate\n\nPauli Y on qubit q.");
    def_factory<GateKind::Z, 1, 0>(m, "Z", "Z(q) -> QGate\n\nPauli Z on qubit q.");
    def_factory<GateKind::I, 1, 0>(m, "I", "I(q) -> QGate\n\nIdentity on qubit q.");
    def_factory<GateKind::RX, 1, 1>(m, "RX", "RX(q, angle) -> QGate\n\nexp(-i angle X / 2) on qubit q.");
    def_factory<GateKind::RY, 1, 1>(m, "RY", "RY(q, angle) -> QGate\n\nexp(-i angle Y / 2) on qubit q.");
    def_factory<GateKind::RZ, 1, 1>(m, "RZ", "RZ(q, angle) -> QGate\n\nexp(-i angle Z / 2) on qubit q.");
    def_factory<GateKind::U1, 1, 1>(m, "U1", "U1(q, lam) -> QGate\n\nThe phase diag(1, exp(i lam)) on qubit q.");
    def_factory<GateKind::U2, 1, 2>(m, "U2", "U2(q, phi, lam) -> QGate\n\nU3(q, pi / 2, phi, lam).");
    def_factory<GateKind::U3, 1, 3>(m, "U3",
                      "U3(q, theta, phi, lam) -> QGate\n\n[[cos(t/2), -exp(i lam) sin(t/2)], "
                      "[exp(i phi) sin(t/2), exp(i (phi + lam)) cos(t/2)]] on qubit q.");
    // Argument order fixes the matrix layout, since the first listed qubit is the least
    // significant. For CNOT(0, 1) the control is bit 0, so basis states 1 and 3 change places.
    def_factory<GateKind::CNOT, 2, 0>(m, "CNOT", "CNOT(control, target) -> QGate\n\nFlips target when control is 1.");
    def_factory<GateKind::CZ, 2, 0>(m, "CZ", "CZ(a, b) -> QGate\n\nPhase -1 when a and b are both 1.");
    def_factory<GateKind::CR, 2, 1>(m, "CR",
                      "CR(control, target, angle) -> QGate\n\nPhase exp(i angle) when control and target are both 1.");
    def_factory<GateKind::SWAP, 2, 0>(m, "SWAP", "SWAP(a, b) -> QGate\n\nExchanges qubits a and b.");
    def_factory<GateKind::TOFFOLI, 3, 0>(m, "TOFFOLI",
                      "TOFFOLI(control1, control2, target) -> QGate\n\nFlips target when both controls are 1.");
}

}  // namespace velmora::bind
