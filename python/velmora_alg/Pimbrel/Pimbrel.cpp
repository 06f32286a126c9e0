// velmora_alg.Pimbrel.Pimbrel: sparse state encoding. The encoder lives in
// the files beside this one; this file runs the module body (its imports, in
// order) and defines the class QSpare_Code with its methods' signatures and
// help texts.
#include <pybind11/pybind11.h>

#include <memory>

#include "Pimbrel_docs.hpp"
#include "module_imports.hpp"
#include "py_class.hpp"
#include "sparse_encoder.hpp"

namespace py = pybind11;

namespace velmora_alg::pimbrel {

namespace {

// Builds the Python class at run time from a table of signatures, help texts and C++ bodies.
// Lambdas that need outside functions share one Collaborators object through a shared pointer,
// which keeps it alive after this function returns.
void define_class(py::module_& m) {
    // Filled once the class exists; the method bodies only read it.
    auto with = std::make_shared<Collaborators>();
    // Looked up once, so rebinding fwht or fft in the module later does not reach the methods.
    with->fwht = m.attr("fwht");
    with->fft = m.attr("fft");

    std::vector<MethodDef> methods;
    // The parameter lists leave out self, yet it arrives as a[0]; declared parameters therefore
    // start at a[1]. The body returns None because Python rejects any other result from __init__.
    methods.push_back({method_def("__init__", docs::init_doc,
                                  {Parameter::with_default("prob_list", py::none()),
                                   Parameter::with_default("cut_length", py::none()),
                                   Parameter::with_default("mode", py::str("walsh"))}),
                       [](BoundArguments a) {
                           construct(a[0], a[1], a[2], a[3]);
                           return py::object(py::none());
                       }});
    // Needs neither self nor the collaborators, so a[0] goes unused and nothing is captured.
    methods.push_back({method_def("select_top_n_complex_numbers", docs::select_doc,
                                  {Parameter::required("arr"), Parameter::required("n")}),
                       [](BoundArguments a) -> py::object { return keep_largest(a[1], a[2]); }});
    methods.push_back({method_def("Transform", docs::transform_doc, {Parameter::required("amp")}),
                       [with](BoundArguments a) -> py::object { return transform(*with, a[0], a[1]); }});
    methods.push_back({method_def("quantum_cir", docs::circuit_doc, {Parameter::required("qubits")}),
                       [with](BoundArguments a) { return py::cast(preparation_circuit(*with, a[0], a[1])); }});
    methods.push_back({method_def("Quantum_Res", docs::result_doc, {}),
                       [with](BoundArguments a) -> py::object { return simulated_probabilities(*with, a[0]); }});

    const py::object cls = make_class(m, "QSpare_Code", docs::class_doc, std::move(methods));
    // Reading the class dictionary gives the functions as stored, not bound to an instance, so a
    // caller has to supply self. These fields can be filled only now, after make_class has created
    // the functions, and before any method runs.
    const py::dict members = cls.attr("__dict__");
    with->transform_method = members["Transform"];
    with->select_method = members["select_top_n_complex_numbers"];
    with->circuit_method = members["quantum_cir"];
}

}  // namespace

}  // namespace velmora_alg::pimbrel

PYBIND11_MODULE(Pimbrel, m) {
    using namespace velmora_alg;
    m.doc() = pimbrel::docs::module_doc;
    m.attr("np") = py::module_::import("numpy");
    import_names(m, "velmora3.core", {"CPUQVM", "QCircuit", "QProg", "Encode", "H"});
    import_names(m, "scipy.fft", {"fft"});
    import_names(m, "sympy", {"fwht"});
    import_star(m, "velmora_alg.plugin");
    // Must follow the imports, because it reads fwht and fft from the module's attributes.
    pimbrel::define_class(m);
}
