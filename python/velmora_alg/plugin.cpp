// velmora_alg.plugin: the circuit toolkit. The builders and validators live
// in _common (the comparator and other modules call the same code); this file
// gives them their public names, signatures and help texts.
#include <pybind11/pybind11.h>

#include "module_imports.hpp"
#include "outcome_parsers.hpp"
#include "plugin_docs.hpp"
#include "py_function.hpp"
#include "toolkit.hpp"
#include "uninitialised.hpp"

namespace py = pybind11;

namespace velmora_alg {

namespace {

namespace docs = plugin_docs;

const char* const qubit_list_annotation = "list[int]";

// Whether `self` is a hadamard_circuit whose C++ circuit exists already
// (its __init__ is being called a second time).
bool holds_circuit(py::handle self) {
    const auto* type = py::detail::get_type_info(typeid(HadamardCircuit));
    if (!type || !PyObject_TypeCheck(self.ptr(), type->type)) return false;
    auto* instance = reinterpret_cast<py::detail::instance*>(self.ptr());
    const auto holder = instance->get_value_and_holder(type, false);
    return holder && holder.holder_constructed();
}

// hadamard_circuit: pybind11 makes the C++ object (its __init__ is the only
// way to construct the value inside a new instance); the class's public
// __init__ is a function with a Python signature that binds the arguments and
// hands them to it.
void bind_hadamard_circuit(py::module_& m) {
    py::class_<HadamardCircuit, velmora::Circuit> cls(m, "hadamard_circuit", docs::hadamard_class_doc);
    cls.def(py::init([](py::handle qubit_list) {
        HadamardCircuit circuit;
        append_hadamard_layer(circuit, qubit_list);
        return circuit;
    }));
    const py::object construct = cls.attr("__dict__")["__init__"].attr("__func__");
    FunctionDef init{"__init__",
                      "hadamard_circuit.__init__",
                      m.attr("__name__").cast<std::string>(),
                      docs::hadamard_init_doc,
                      {Parameter::required("self"), Parameter::required("qubit_list", qubit_list_annotation)},
                      std::string("None")};
    cls.attr("__init__") = make_function(std::move(init), [construct](BoundArguments args) {
        if (holds_circuit(args[0])) {
            // pybind11 would ignore a second __init__; the object gets the new layer instead.
            HadamardCircuit circuit;
            append_hadamard_layer(circuit, args[1]);
            args[0].cast<HadamardCircuit&>() = std::move(circuit);
        } else {
            construct(args[0], args[1]);
        }
        return py::object(py::none());
    });
    // pybind11's cross-module conduit stays reachable through QCircuit; the
    // class itself holds only its constructor and help text.
    py::delattr(cls, "_pybind11_conduit_v1_");
    velmora::bind::refuse_uninitialised<HadamardCircuit>("hadamard_circuit");
}

// The framework's factories of single-qubit gates without angles. Given one
// of these very objects, apply_QGate builds the gates itself: calling the
// factory would give the same gates and the same errors, through Python.
std::vector<std::pair<py::object, velmora::GateKind>> direct_factories() {
    const py::module_ core = py::module_::import("velmora3.core");
    using velmora::GateKind;
    std::vector<std::pair<py::object, GateKind>> table;
    for (auto [name, kind] : {std::pair{"H", GateKind::H}, {"X", GateKind::X}, {"Y", GateKind::Y},
                              {"Z", GateKind::Z}, {"I", GateKind::I}})
        table.emplace_back(core.attr(name), kind);
    return table;
}

void define_layer_builders(py::module_& m) {
    def_function(m,
                 function_def("apply_QGate", docs::apply_qgate_doc,
                      {Parameter::required("qubit_list", qubit_list_annotation), Parameter::required("func_obj")},
                      "QCircuit"),
                 [factories = direct_factories()](BoundArguments a) {
                     for (const auto& [factory, kind] : factories)
                         if (a[1].is(factory)) return py::cast(apply_gate_layer(a[0], kind));
                     return py::cast(apply_gate_layer(a[0], a[1]));
                 });
    def_function(m,
                 function_def("measure_all", docs::measure_all_doc,
                      {Parameter::required("qubit_list", qubit_list_annotation),
                       Parameter::required("cbit_list", qubit_list_annotation)},
                      "QProg"),
                 [](BoundArguments a) { return py::cast(measure_all_program(a[0], a[1])); });
}

void define_register_builders(py::module_& m) {
    def_function(m, function_def("qft", docs::qft_doc, {Parameter::required("qubit_list", qubit_list_annotation)}, "QCircuit"),
                 [](BoundArguments a) { return py::cast(fourier_circuit(a[0], false)); });
    def_function(m, function_def("QFT", docs::QFT_doc, {Parameter::required("qubit_list", qubit_list_annotation)}, "QCircuit"),
                 [](BoundArguments a) { return py::cast(fourier_circuit(a[0], true)); });
    def_function(m,
                 function_def("bind_nonnegative_data", docs::bind_doc,
                      {Parameter::required("value", "int"), Parameter::required("qubit_list", qubit_list_annotation)},
                      "QCircuit"),
                 [](BoundArguments a) { return py::cast(load_nonnegative_value(a[0], a[1])); });
}

void define_parsers(py::module_& m) {
    def_function(m,
                 function_def("parse_quantum_result_dict", docs::parse_dict_doc,
                      {Parameter::required("result", "Dict[str, float]"),
                       Parameter::required("qubit_list", "List[int]"),
                       Parameter::with_default("select_max", py::int_(-1), "int")},
                      "Dict[str, float]"),
                 [](BoundArguments a) -> py::object { return parse_result_dict(a[0], a[1], a[2]); });
    def_function(m,
                 function_def("parse_quantum_result_list", docs::parse_list_doc,
                      {Parameter::required("result", "List[float]"), Parameter::required("qubit_list", "List[int]"),
                       Parameter::with_default("select_max", py::int_(-1), "int")},
                      "List[float]"),
                 [](BoundArguments a) -> py::object { return parse_result_list(a[0], a[1], a[2]); });
}

}  // namespace

}  // namespace velmora_alg

PYBIND11_MODULE(plugin, m) {
    using namespace velmora_alg;
    m.doc() = plugin_docs::module_doc;
    import_module(m, "math");
    import_names(m, "typing", {"Dict", "List", "Optional", "Tuple"});
    import_names(m, "velmora3.core", {"QCircuit", "QProg", "QGate", "H", "X", "CR", "SWAP", "measure"});
    bind_hadamard_circuit(m);
    define_layer_builders(m);
    define_register_builders(m);
    define_parsers(m);
}
