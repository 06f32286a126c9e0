// velmora_alg.Dorvane.Dorvane: the quantum comparators. The builders live in
// the files beside this one; this file runs the module body (its imports, in
// order) and gives the builders their names, signatures and help texts.
#include <pybind11/pybind11.h>

#include "Dorvane_docs.hpp"
#include "carry_helpers.hpp"
#include "comparators.hpp"
#include "module_imports.hpp"
#include "py_function.hpp"
#include "python_ops.hpp"

namespace py = pybind11;

namespace velmora_alg::dorvane {

namespace {

namespace docs = dorvane_docs;

// The keyword is "function" in all five comparators, so renaming it here changes every one of
// their Python signatures. The default is a Python str, the same type a caller passes.
Parameter code_parameter(const char* default_code) { return Parameter::with_default("function", py::str(default_code)); }

Parameter reuse_parameter() { return Parameter::with_default("reuse", py::bool_(false)); }

// What `circuit << obj` appends: a gate, or the gates of a circuit; anything
// else is refused by the framework's own <<.
velmora::Circuit appended_as_circuit(py::handle obj) {
    velmora::Circuit circuit;
    if (py::isinstance<velmora::Gate>(obj)) {
        circuit.append(obj.cast<const velmora::Gate&>());
    } else if (py::isinstance<velmora::Circuit>(obj)) {
        circuit.append(obj.cast<const velmora::Circuit&>());
    } else {
        // The operator works on a Python-owned circuit, and the result is read back from that same
        // object, not from what the operator returns. This branch therefore relies on << changing
        // its left operand in place.
        const py::object empty = py::cast(velmora::Circuit());
        checked(PyNumber_Lshift(empty.ptr(), obj.ptr()));
        circuit.append(empty.cast<const velmora::Circuit&>());
    }
    return circuit;
}

// Each lambda reads its arguments by position in the parameter list above it: for int_comparator
// a[0] is value and a[4] is reuse. Reordering a list means renumbering its lambda. py::cast turns
// the finished C++ circuit into a Python QCircuit.
void define_chain_comparators(py::module_& m) {
    def_function(m,
                 function_def("int_comparator", docs::int_comparator_doc,
                              {required("value"), required("q_state"), required("q_anc_cmp"), code_parameter("geq"),
                               reuse_parameter()}),
                 [](BoundArguments a) { return py::cast(int_comparator(a[0], a[1], a[2], a[3], a[4])); });
    // The default code is "g" here, unlike the "geq" of the other comparators, because this one
    // accepts only "g" and "s".
    def_function(m,
                 function_def("interpolation_comparator", docs::interpolation_comparator_doc,
                              {required("value"), required("q_state"), required("q_anc_cmp"), code_parameter("g"),
                               reuse_parameter()}),
                 [](BoundArguments a) { return py::cast(interpolation_comparator(a[0], a[1], a[2], a[3], a[4])); });
    // There is no reuse parameter, so a[3] is the last valid index.
    def_function(m,
                 function_def("qubit_comparator", docs::qubit_comparator_doc,
                              {required("q_state_1"), required("q_state_2"), required("q_anc_cmp"),
                               code_parameter("geq")}),
                 [](BoundArguments a) { return py::cast(qubit_comparator(a[0], a[1], a[2], a[3])); });
}

void define_helpers(py::module_& m) {
    def_function(m, function_def("_qor", docs::qor_doc, {required("qbit1"), required("qbit2"), required("q_res")}),
                 [](BoundArguments a) { return py::cast(or_into(a[0], a[1], a[2])); });
    def_function(m, function_def("_zero_control", docs::zero_control_doc, {required("q_ctr"), required("circuit_input")}),
                 [](BoundArguments a) {
                     // The handle owns no reference, so the callback may run only while the call's
                     // arguments are alive, not after zero_control has returned. Looking control
                     // up as a Python attribute lets any object with such a method work; its
                     // result, gate or circuit, becomes one Circuit.
                     const py::handle circuit_input = a[1];
                     return py::cast(zero_control(a[0], [circuit_input](py::handle controls) {
                         return appended_as_circuit(circuit_input.attr("control")(controls));
                     }));
                 });
}

// These two take q_cmp in place of an ancilla list: the result qubit serves as the top bit of the
// subtraction, so there are no carries to undo and no reuse flag.
void define_fourier_comparators(py::module_& m) {
    def_function(m,
                 function_def("qft_comparator", docs::qft_comparator_doc,
                              {required("value"), required("q_state"), required("q_cmp"), code_parameter("geq")}),
                 [](BoundArguments a) { return py::cast(qft_comparator(a[0], a[1], a[2], a[3])); });
    def_function(m,
                 function_def("qft_qubit_comparator", docs::qft_qubit_comparator_doc,
                              {required("q_state_1"), required("q_state_2"), required("q_cmp"), code_parameter("geq")}),
                 [](BoundArguments a) { return py::cast(qft_qubit_comparator(a[0], a[1], a[2], a[3])); });
}

}  // namespace

}  // namespace velmora_alg::dorvane

PYBIND11_MODULE(Dorvane, m) {
    using namespace velmora_alg;
    m.doc() = dorvane::dorvane_docs::module_doc;
    // Loading velmora3.core also registers the circuit class, without which py::cast could not
    // return a builder's result to Python.
    import_names(m, "velmora3.core", {"QCircuit", "TOFFOLI", "CNOT", "RY", "U1", "X"});
    m.attr("np") = py::module_::import("numpy");
    // The star import comes before the definitions, so the builders are added to the module last.
    import_star(m, "velmora_alg.plugin");
    dorvane::define_chain_comparators(m);
    dorvane::define_helpers(m);
    dorvane::define_fourier_comparators(m);
}
