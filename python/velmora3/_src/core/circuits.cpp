// QCircuit, QProg, measure and draw_qprog.
#include <pybind11/stl.h>

#include <type_traits>

#include "bindings.hpp"
#include "convert.hpp"
#include "uninitialised.hpp"
#include "raw_call.hpp"
#include "velmora/draw.hpp"
#include "velmora/memory.hpp"
#include "velmora/program.hpp"

namespace velmora::bind {

namespace {

// One or more measurements, as made by measure().
struct MeasureOp {
    // Kept in the order given to measure(); a later pair for the same classical bit overrides an
    // earlier one when counts are formed.
    std::vector<Measurement> pairs;
};


// The Python types of the operands that `<<` takes, set once the classes are bound.
struct BoundTypes {
    // The assignment at the end of bind_circuits fills these by position, so the order of the
    // members must match it.
    PyTypeObject *gate, *circuit, *measure, *program;
};
// All null until bind_circuits has registered its classes. append_to and lshift_slot read it on
// every call, so it must be set before either can be reached from Python.
BoundTypes types{};

// Measurements and programs are not accepted by this overload and end in the TypeError, so a
// QCircuit holds gates only. The circuit is not changed when the type is refused.
void append_to(Circuit& circuit, py::handle item) {
    if (const Gate* g = bound_object<Gate>(item.ptr(), types.gate))
        circuit.append(*g);
    else if (const Circuit* c = bound_object<Circuit>(item.ptr(), types.circuit))
        circuit.append(*c);
    else
        throw py::type_error("a QCircuit takes gates and circuits, not " + type_name(item));
}

// Takes two more kinds of operand than the circuit overload. The pairs of a MeasureOp are passed
// as one span rather than one by one, which lets the program check them all before it appends any.
void append_to(Program& program, py::handle item) {
    if (const Gate* g = bound_object<Gate>(item.ptr(), types.gate))
        program.append(*g);
    else if (const Circuit* c = bound_object<Circuit>(item.ptr(), types.circuit))
        program.append(*c);
    else if (const MeasureOp* op = bound_object<MeasureOp>(item.ptr(), types.measure))
        program.append(std::span<const Measurement>(op->pairs));
    else if (const Program* p = bound_object<Program>(item.ptr(), types.program))
        program.append(*p);
    else
        throw py::type_error("a QProg takes gates, circuits, measurements and programs, not " + type_name(item));
}

// Hands back the very Python object it was called on, so chained calls keep extending the same
// target and an instance of a subclass keeps its type.
template <class Target>
py::object append_method(py::object self, py::handle item) {
    append_to(self.cast<Target&>(), item);
    return self;
}

// `target << item` as the type slot: returns target itself. NotImplemented
// when the left operand is not a Target (Python then reports the operands).
template <class Target>
PyObject* lshift_slot(PyObject* self, PyObject* item) {
    // Python also calls this slot when just the right operand has the type, as in 3 << circuit, so
    // self cannot be assumed to be a Target.
    Target* target = bound_object<Target>(self, std::is_same_v<Target, Circuit> ? types.circuit : types.program);
    if (!target) Py_RETURN_NOTIMPLEMENTED;
    // append_to reports errors by throwing, and a C++ exception must not escape into the
    // interpreter's C code, so the append runs inside guarded.
    return guarded([&]() -> PyObject* {
        append_to(*target, item);
        // A type slot must return a reference that the caller owns, hence the new reference to
        // self.
        return Py_NewRef(self);
    });
}

// Both arguments must have the same form: measure(0, [1]) is a TypeError even though each side
// names one index. Two empty lists are accepted and give a QMeasure with no pairs. Repeated qubits
// or bits are not looked for here.
MeasureOp make_measure(py::handle qubits, py::handle cbits) {
    if (is_single_index(qubits) != is_single_index(cbits)) throw py::type_error("measure takes a qubit and a bit, or two lists of equal length");
    const auto q = to_qubits(qubits, "qubit index");
    const auto c = to_qubits(cbits, "classical bit index");
    if (q.size() != c.size())
        throw py::value_error("measure got " + std::to_string(q.size()) + " qubits but " + std::to_string(c.size()) +
                              " classical bits");
    MeasureOp op;
    // Safe to index both lists by q.size() because unequal lengths were refused above.
    for (size_t k = 0; k < q.size(); ++k) op.pairs.push_back({q[k], c[k]});
    return op;
}

// draw works on a Program, so a lone gate or circuit is first appended to an empty one, and a
// QProg is copied. The caller's object is never modified. The isinstance tests also accept
// instances of Python subclasses.
std::string draw_any(py::handle obj) {
    Program program;
    if (py::isinstance<Program>(obj))
        program = obj.cast<const Program&>();
    else if (py::isinstance<Circuit>(obj))
        program.append(obj.cast<const Circuit&>());
    else if (py::isinstance<Gate>(obj))
        program.append(obj.cast<const Gate&>());
    else
        throw py::type_error("draw_qprog takes a QProg, a QCircuit or a QGate, not " + type_name(obj));
    return draw(program);
}

}  // namespace

// Registers the classes first, then records their type objects, then installs the `<<` slots that
// depend on them. Gate is not registered here, so that must have happened before the bound_type
// calls at the end are reached. QMeasure is registered ahead of measure() so that pybind11 can
// show its Python name in the function's signature.
void bind_circuits(py::module_& m) {
    // `__lshift__` and insert share append_method and so behave alike. The gates lambda returns by
    // value, so editing the Python list does not alter the circuit. control takes a raw handle and
    // converts it with to_qubits, which is how it accepts either one index or any sequence of
    // them.
    py::class_<Circuit>(m, "QCircuit", R"doc(A quantum circuit: an ordered list of gates.

QCircuit() is empty; c << g appends a gate or a whole circuit in place and
returns c, so c << a << b appends a then b. len(c) is the number of gates and
c.gates() lists them (nested circuits flattened). The class may be subclassed.

Example:
    >>> c = QCircuit()
    >>> c << H(0) << CNOT(0, 1)
    <QCircuit of 2 gates>
    >>> len(c)
    2
)doc")
        .def(py::init<>())
        .def("__lshift__", &append_method<Circuit>, py::arg("item"),
             "c << item: appends a QGate or QCircuit at the end, in place; returns c.")
        .def("insert", &append_method<Circuit>, py::arg("item"), "insert(item) -> QCircuit: the same as c << item.")
        .def("__len__", &Circuit::size)
        .def(
            "gates", [](const Circuit& c) { return c.gates(); }, "gates() -> list[QGate]: the gates, in order, as a new list.")
        .def("dagger", &Circuit::dagger, "dagger() -> QCircuit: the inverse circuit (reversed, each gate inverted).")
        .def(
            "control", [](const Circuit& c, py::handle q) { return c.controlled(to_qubits(q)); }, py::arg("qubits"),
            "control(q or list) -> QCircuit: a copy that acts only when every listed qubit is 1.")
        .def("__repr__", [](const Circuit& c) { return "<QCircuit of " + std::to_string(c.size()) + " gates>"; })
        .def("__str__", [](const Circuit& c) {
            // draw takes a Program, so the circuit is wrapped in a temporary one.
            Program p;
            p.append(c);
            return draw(p);
        });

    // No constructor is bound, so Python code cannot create a QMeasure by calling the class;
    // measure() is the way to get one.
    py::class_<MeasureOp>(m, "QMeasure", "Measurements made by measure(); append them to a QProg.")
        .def("__len__", [](const MeasureOp& op) { return op.pairs.size(); })
        .def("__repr__", [](const MeasureOp& op) {
            std::string s = "measure(";
            for (size_t k = 0; k < op.pairs.size(); ++k) {
                // The separator goes before every pair but the first, giving for example
                // "measure(0->c0, 1->c1)", or "measure()" when there are no pairs.
                if (k) s.append(", ");
                s.append(std::to_string(op.pairs[k].qubit)).append("->c").append(std::to_string(op.pairs[k].cbit));
            }
            return s.append(")");
        });

    m.def("measure", &make_measure, py::arg("qubit"), py::arg("cbit"), R"doc(measure(q, c) or measure(q_list, c_list) -> QMeasure

Measures qubit q into classical bit c, or q_list[i] into c_list[i].
q and c are integers or sequences of them (list, tuple, range, numpy
integer array, ...). Raises TypeError for indices that are not integers,
ValueError for lists of different lengths, negative or too large indices.
Appending the result to a QProg checks every pair before appending any.

Example:
    >>> prog = QProg(2) << H(0) << measure([0, 1], [0, 1])
)doc");

    // The size given to QProg(n) goes through to_qubit instead of pybind11's own integer
    // conversion, so 2.0 raises TypeError and -1 raises ValueError, with messages that speak of
    // the number of qubits.
    py::class_<Program>(m, "QProg", R"doc(A quantum program: gates followed by measurements; what CPUQVM runs.

QProg() takes any qubit index; QProg(n) owns qubits 0..n-1, listed by qubits().
prog << item appends a gate, circuit, measurement or program in place and
returns prog. A gate may not act on a qubit after that qubit was measured.

Example:
    >>> prog = QProg(2) << H(0) << CNOT(0, 1) << measure([0, 1], [0, 1])
    >>> prog.qubits(), len(prog.gates()), prog.measurements()
    ([0, 1], 2, [(0, 0), (1, 1)])
)doc")
        .def(py::init<>())
        .def(py::init([](py::handle n) { return Program(to_qubit(n, "number of qubits")); }), py::arg("n"))
        .def("__lshift__", &append_method<Program>, py::arg("item"),
             "prog << item: appends a gate, circuit, measurement or program in place; returns prog.")
        .def("insert", &append_method<Program>, py::arg("item"), "insert(item) -> QProg: the same as prog << item.")
        .def(
            "qubits",
            [](const Program& p) {
                // A program that declares no size gives an empty list, even if its gates act on
                // some qubits.
                const Qubit n = p.declared_qubits().value_or(0);
                // A list slot and an int object per qubit, refused before the list grows.
                check_fits(static_cast<double>(n) * 48.0, "a list of " + std::to_string(n) + " qubit indices");
                // The list is created at full length with empty slots, which the loop fills
                // exactly once each before the list is returned.
                py::list out(n);
                for (Qubit q = 0; q < n; ++q) {
                    // PyLong_FromUnsignedLong returns a new reference and PyList_SET_ITEM takes it
                    // over, so no decrement is needed. On failure the exception releases the
                    // partly filled list, whose remaining slots are still null.
                    PyObject* index = PyLong_FromUnsignedLong(q);
                    if (!index) throw py::error_already_set();
                    PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(q), index);
                }
                return out;
            },
            "qubits() -> list[int]: a new list [0, ..., n-1] of the program's qubits.\n\n"
            "Raises ValueError when the list would not fit in memory (the size is named).\n\n"
            "Example:\n    >>> QProg(3).qubits()\n    [0, 1, 2]")
        .def(
            "gates", [](const Program& p) { return p.circuit().gates(); }, "gates() -> list[QGate]: the program's gates.")
        .def(
            "measurements",
            [](const Program& p) {
                // Built afresh as plain tuples, so changes to the list do not reach the program.
                py::list out;
                for (const auto& mm : p.measurements()) out.append(py::make_tuple(mm.qubit, mm.cbit));
                return out;
            },
            "measurements() -> list[tuple[int, int]]: the (qubit, classical bit) pairs, in order.")
        .def("__str__", [](const Program& p) { return draw(p); });

    // Bound with an untyped argument so that one function serves all three classes and raises its
    // own TypeError text for other objects.
    m.def("draw_qprog", &draw_any, py::arg("prog"), R"doc(draw_qprog(prog) -> str

A text drawing of a QProg, QCircuit or QGate: one line per qubit, one column
per gate ('*' a control, 'x' a swap end, 'M<c>' a measurement into bit c).
Raises TypeError for anything else, ValueError for a drawing too large for
memory (one row per qubit up to the highest index; the size is named).

Example:
    >>> print(draw_qprog(QCircuit() << H(0) << CNOT(0, 1)), end="")
    q_0: -H--*-
    q_1: ----X-
)doc");

    refuse_uninitialised<Circuit>("QCircuit");
    refuse_uninitialised<MeasureOp>("QMeasure");
    refuse_uninitialised<Program>("QProg");

    // Must run after the three classes above exist and before the slots are installed, since
    // lshift_slot compares its operands against these pointers. The order is that of the members
    // of BoundTypes.
    types = {bound_type<Gate>(), bound_type<Circuit>(), bound_type<MeasureOp>(), bound_type<Program>()};
    // These replace the slots that the `__lshift__` definitions set up, so the operator goes
    // straight to lshift_slot. QMeasure gets none because it appears just as a right operand.
    set_lshift_slot(types.circuit, &lshift_slot<Circuit>);
    set_lshift_slot(types.program, &lshift_slot<Program>);
}

}  // namespace velmora::bind
