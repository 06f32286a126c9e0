// velmora_alg.QSVM.halvix: the quantum kernel for classification. The feature
// map lives in feature_map.cpp, the kernel matrix in kernel_matrix.cpp; this
// file runs the module body (its imports, in order) and gives the functions
// and the class their names, signatures and help texts.
#include <pybind11/pybind11.h>

#include "arg_checks.hpp"
#include "feature_map.hpp"
#include "halvix_docs.hpp"
#include "kernel_matrix.hpp"
#include "module_imports.hpp"
#include "python_ops.hpp"
#include "py_class.hpp"
#include "py_function.hpp"

namespace py = pybind11;

namespace velmora_alg::halvix {

namespace {

namespace docs = halvix_docs;

void define_functions(py::module_& m) {
    def_function(m,
                 FunctionDef{"_build_circuit", "", "", docs::build_circuit_doc,
                             {required("qlist"), required("n_qbits"), required("weights_x"), required("weights_y")},
                             std::nullopt},
                 [](BoundArguments a) { return py::cast(build_kernel_circuit(a[0], a[1], a[2], a[3])); });
    def_function(m,
                 FunctionDef{"_run_circuit", "", "", docs::run_circuit_doc,
                             {required("n_qbits"), required("weights_x"), required("weights_y")}, std::nullopt},
                 [](BoundArguments a) -> py::object { return run_kernel_circuit(a[0], a[1], a[2]); });
}

void set_attribute(py::handle obj, const char* name, py::handle value) {
    if (PyObject_SetAttrString(obj.ptr(), name, value.ptr()) < 0) throw py::error_already_set();
}

// A plain class, as `class QuantumKernel_tessik:` makes it: no base but
// object, no class attributes, the two methods; instances keep their
// settings in their __dict__.
void define_kernel_class(py::module_& m) {
    const std::string module_name = m.attr("__name__").cast<std::string>();
    const char* const name = "QuantumKernel_tessik";

    FunctionDef init{"__init__",
                     std::string(name) + ".__init__",
                     module_name,
                     docs::init_doc,
                     {required("self"), Parameter::with_default("batch_size", py::int_(100), "int"),
                      Parameter::with_default("n_qbits", py::none())},
                     std::nullopt};
    FunctionDef evaluate{"evaluate",
                         std::string(name) + ".evaluate",
                         module_name,
                         docs::evaluate_doc,
                         {required("self"), required("x_vec", "np.ndarray"),
                          Parameter::with_default("y_vec", py::none(), "np.ndarray")},
                         std::string("np.ndarray")};

    py::dict body;
    body["__module__"] = py::str(module_name);
    body["__qualname__"] = py::str(name);
    body["__doc__"] = py::str(docs::class_doc);
    body["__init__"] = make_function(std::move(init), [](BoundArguments a) {
        require_exact_int(a[1], "batch_size");
        set_attribute(a[0], "_batch_size", a[1]);
        set_attribute(a[0], "_n_qbits", a[2]);
        return py::object(py::none());
    });
    body["evaluate"] = make_function(std::move(evaluate),
                                     [](BoundArguments a) { return evaluate_kernel(a[0], a[1], a[2]); });
    m.attr(name) = new_class(module_name, name, py::tuple(), body);
}

}  // namespace

}  // namespace velmora_alg::halvix

PYBIND11_MODULE(halvix, m) {
    using namespace velmora_alg;
    m.doc() = halvix_docs::module_doc;
    m.attr("np") = py::module_::import("numpy");
    import_names(m, "velmora3.core", {"CPUQVM", "QCircuit", "QProg", "CNOT", "U1", "U2", "measure"});
    import_star(m, "velmora_alg.plugin");
    halvix::define_functions(m);
    halvix::define_kernel_class(m);
}
