// velmora_alg.Wendix.Wendix: quantum support vector regression. The module
// body runs its imports in order, then builds the plain Python class
// Quantum_SVR, whose methods are the C++ functions of the files beside this
// one, and the demonstration that `python -m velmora_alg.Wendix.Wendix` runs.
#include <pybind11/pybind11.h>

#include <string>

#include "Wendix_docs.hpp"
#include "encoding.hpp"
#include "kernel.hpp"
#include "model.hpp"
#include "module_imports.hpp"
#include "python_ops.hpp"
#include "py_class.hpp"
#include "py_function.hpp"
#include "run_outcomes.hpp"
#include "velmora/program.hpp"

namespace py = pybind11;

namespace velmora_alg::wendix {

namespace {

namespace docs = wendix_docs;

constexpr const char* class_name = "Quantum_SVR";

// dist(self, x, y). With the class's own cir_real the encodings are built
// from the samples' values in C++; a replaced cir_real is called as the
// method body would call it, and its circuits appended with the framework's <<.
py::object distance(py::handle self, py::handle x, py::handle y, const py::object& own_cir_real) {
    const py::object cir_real = checked(PyObject_GetAttrString(self.ptr(), "cir_real"));
    if (cir_real.is(own_cir_real)) {
        const SampleAngles first = read_sample(x);
        const SampleAngles second = read_sample(y);
        return validated_fidelity(first, second);
    }
    const py::object prog = py::cast(velmora::Program(2));
    const py::list qv = qubit_index_list(2);
    const py::object encoded_x = cir_real(qv, x);
    checked(PyNumber_Lshift(prog.ptr(), encoded_x.ptr()));
    const py::object cir_real_again = checked(PyObject_GetAttrString(self.ptr(), "cir_real"));
    const py::object encoded_y = cir_real_again(qv, y).attr("dagger")();
    checked(PyNumber_Lshift(prog.ptr(), encoded_y.ptr()));
    return validated_fidelity(prog, qv);
}

py::object build_class(py::module_& m, const ModuleGlobals& g) {
    const std::string module_name = m.attr("__name__").cast<std::string>();

    // cir_real is a static method: no self.
    const py::object cir_real =
        make_method(module_name, class_name,
                    function_def("cir_real", docs::cir_real_doc, {required("qb"), required("cs")}, "QCircuit"),
                    [](BoundArguments a) { return py::cast(encoding_circuit(a[0], a[1])); });
    const py::object dist = make_method(
        module_name, class_name, "dist", docs::dist_doc, {required("x"), required("y")},
        [cir_real](BoundArguments a) { return distance(a[0], a[1], a[2], cir_real); }, "float");
    const OwnMethods own{dist, cir_real};
    const py::object k_kernel = make_method(
        module_name, class_name, "k_kernel", docs::k_kernel_doc, {required("X"), required("Y")},
        [own](BoundArguments a) { return kernel_matrix(a[0], a[1], a[2], own); }, "numpy.ndarray");
    const py::object init = make_method(
        module_name, class_name, "__init__", docs::init_doc, {required("x"), required("y")},
        [g](BoundArguments a) {
            initialise(a[0], a[1], a[2], g);
            return py::object(py::none());
        },
        "None");
    const py::object get_res = make_method(
        module_name, class_name, "get_res", docs::get_res_doc, {},
        [g](BoundArguments a) -> py::object { return fit_and_predict(a[0], g); }, "tuple");
    const py::object show_res = make_method(
        module_name, class_name, "show_res", docs::show_res_doc, {},
        [g](BoundArguments a) {
            show_fitted_surface(a[0], g);
            return py::object(py::none());
        },
        "None");

    // A plain class, as a class statement makes it: type(name, (), namespace).
    py::dict body;
    body["__module__"] = py::str(module_name);
    body["__qualname__"] = py::str(class_name);
    body["__doc__"] = py::str(docs::class_doc);
    body["__init__"] = init;
    body["cir_real"] = checked(PyStaticMethod_New(cir_real.ptr()));
    body["dist"] = dist;
    body["k_kernel"] = k_kernel;
    body["get_res"] = get_res;
    body["show_res"] = show_res;
    return new_class(module_name, class_name, py::tuple(), body);
}

}  // namespace

}  // namespace velmora_alg::wendix

PYBIND11_MODULE(Wendix, m) {
    using namespace velmora_alg;
    using namespace velmora_alg::wendix;
    m.doc() = wendix_docs::module_doc;
    import_names(m, "velmora3.core", {"CPUQVM", "QCircuit", "QProg", "RX", "RY", "CZ", "H"});
    m.attr("np") = py::module_::import("numpy");
    import_names(m, "sklearn.preprocessing", {"StandardScaler"});
    import_names(m, "sklearn.svm", {"SVR"});
    import_names(m, "sklearn.decomposition", {"PCA"});
    m.attr("plt") = py::module_::import("matplotlib.pyplot");
    import_star(m, "velmora_alg.plugin");
    const ModuleGlobals g(m.attr("__dict__"));
    m.attr("Quantum_SVR") = build_class(m, g);
    def_function(m,
                 FunctionDef{"_demonstration", "", "", wendix_docs::demonstration_doc, {Parameter::required("namespace")},
                             std::string("None")},
                 [g](BoundArguments a) {
                     run_demonstration(a[0], g);
                     return py::object(py::none());
                 });
}
