// velmora_alg.Tarnel.Tarnel: quantum principal component analysis. The gate
// lists, the holder and the pipeline live in the files beside this one; this
// file runs the module body (its imports, in order) and gives the functions
// their names, signatures and help texts.
#include <pybind11/pybind11.h>

#include "Tarnel_docs.hpp"
#include "argument_sources.hpp"
#include "gate_lists.hpp"
#include "holder.hpp"
#include "module_imports.hpp"
#include "pipeline.hpp"
#include "preprocessing.hpp"
#include "py_class.hpp"
#include "py_function.hpp"

namespace py = pybind11;

namespace velmora_alg::tarnel {

namespace {

namespace docs = tarnel_docs;

// Shared by the builders that take n, so their default stays the same in one place.
Parameter features_parameter() { return Parameter::with_default("n", py::int_(2)); }

// _QMachine: a plain class (its only base is object) whose __init__ sets the
// two attributes; instances keep them in their own __dict__.
void define_holder(py::module_& m) {
    // Taken from the module when the class is defined and captured by __init__ below, so CPUQVM
    // must already be imported. Rebinding the module's name later does not change which machine
    // the class creates.
    const py::object cpuqvm = m.attr("CPUQVM");
    const py::str module_name = m.attr("__name__");
    FunctionDef init{"__init__",
                     "_QMachine.__init__",
                     module_name.cast<std::string>(),
                     docs::qmachine_init_doc,
                     {required("self"), required("q_bit_count"), required("c_bit_count")},
                     std::nullopt};
    py::dict namespace_;
    namespace_["__module__"] = module_name;
    namespace_["__qualname__"] = py::str("_QMachine");
    namespace_["__doc__"] = py::str(docs::qmachine_doc);
    // The namespace is filled before new_class runs, as the body of a Python class statement would
    // be. The lambda has to return None, because Python raises TypeError when __init__ returns
    // anything else.
    namespace_["__init__"] = make_function(std::move(init), [cpuqvm](BoundArguments a) {
        init_machine(a[0], cpuqvm, a[1]);
        return py::object(py::none());
    });
    m.attr("_QMachine") = new_class(module_name.cast<std::string>(), "_QMachine", py::tuple(), namespace_);
}

// In each lambda a[i] is the i-th parameter of the signature next to it, with defaults already
// filled in. Reordering a signature without its lambda would silently pass the wrong values. The
// gate builders return C++ circuits, which py::cast turns into Python objects, so the circuit type
// must be registered with pybind11 by the time they are called.
void define_builders(py::module_& m) {
    def_function(m,
                 function_def("_init_cir", docs::init_cir_doc,
                              {required("qm"), required("state_vector"), features_parameter()}),
                 [](BoundArguments a) { return preliminary_run(a[0]); });
    def_function(m,
                 function_def("_phase_estimation_cir", docs::phase_estimation_doc,
                              {required("q_list"), required("m"), required("tao"), features_parameter()}),
                 [](BoundArguments a) { return py::cast(phase_estimation_circuit(PythonArguments(a[0], a[1], a[2], a[3]))); });
    def_function(m, function_def("_transition_cir", docs::transition_doc, {required("q_list"), features_parameter()}),
                 [](BoundArguments a) { return py::cast(transition_circuit(PythonArguments(a[0], a[1]))); });
    // This signature has no n, so None fills the place of the feature count.
    def_function(m, function_def("_cnot_cir", docs::cnot_doc, {required("q_list")}),
                 [](BoundArguments a) { return py::cast(flag_circuit(PythonArguments(a[0], py::none()))); });
    def_function(m,
                 function_def("_transition_reverse_cir", docs::transition_reverse_doc,
                              {required("q_list"), features_parameter()}),
                 [](BoundArguments a) { return py::cast(transition_reverse_circuit(PythonArguments(a[0], a[1]))); });
    def_function(m,
                 function_def("_phase_estimation_reverse_cir", docs::phase_estimation_reverse_doc,
                              {required("q_list"), required("m"), required("tao"), features_parameter()}),
                 [](BoundArguments a) {
                     return py::cast(phase_estimation_reverse_circuit(PythonArguments(a[0], a[1], a[2], a[3])));
                 });
    // measure is looked up once, at registration, and kept alive by the lambda. The lookup fails
    // if the core names have not been imported yet.
    def_function(m,
                 function_def("_measure_cir", docs::measure_cir_doc,
                              {required("prog"), required("q_list"), required("c_list")}),
                 [measure = py::object(m.attr("measure"))](BoundArguments a) {
                     return measurement_program(measure, a[1], a[2]);
                 });
}

void define_pipeline(py::module_& m) {
    // Returns the centred data first and the covariance matrix second; callers unpack the tuple by
    // position.
    def_function(m, function_def("_preprocessing", docs::preprocessing_doc, {required("x")}), [](BoundArguments a) {
        CentredData centred = centre(a[0]);
        return py::object(py::make_tuple(centred.norm_x, centred.covariance_matrix));
    });
    def_function(m, function_def("tarnel", docs::tarnel_doc, {required("sample_A"), required("k")}),
                 [](BoundArguments a) { return principal_components(a[0], a[1]); });
}

}  // namespace

}  // namespace velmora_alg::tarnel

// The name given here must match the file name of the extension, since Python looks for an init
// function built from it.
PYBIND11_MODULE(Tarnel, m) {
    using namespace velmora_alg;
    m.doc() = tarnel::tarnel_docs::module_doc;
    // The imports have to come before the define calls: define_holder reads CPUQVM from m and
    // define_builders reads measure, and both keep what they find. A failed import raises here and
    // the module does not load.
    import_names(m, "velmora3.core",
                 {"CPUQVM", "QCircuit", "QProg", "TOFFOLI", "SWAP", "CNOT", "U1", "U3", "CR", "I", "H", "X", "Y",
                  "measure"});
    m.attr("np") = py::module_::import("numpy");
    import_module(m, "math");
    import_module(m, "sys");
    // Runs before the module's own definitions, so _QMachine and the functions are bound last and
    // a plugin name of the same spelling cannot replace them. The captured CPUQVM and measure are
    // whatever m holds after this line.
    import_star(m, "velmora_alg.plugin");
    tarnel::define_holder(m);
    tarnel::define_builders(m);
    tarnel::define_pipeline(m);
}
