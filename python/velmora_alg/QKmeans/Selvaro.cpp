// velmora_alg.QKmeans.Selvaro: quantum k-means. The swap test lives in
// swap_test.cpp, the angle encoding in angle_encoding.cpp and the clustering
// loop in clustering.cpp; this file runs the module body (its imports, in
// order) and gives the functions and the class their names, signatures and
// help texts.
#include <pybind11/pybind11.h>

#include <array>
#include <limits>
#include <vector>

#include "Selvaro_docs.hpp"
#include "angle_encoding.hpp"
#include "clustering.hpp"
#include "convert.hpp"
#include "module_imports.hpp"
#include "py_class.hpp"
#include "py_function.hpp"
#include "python_ops.hpp"
#include "swap_test.hpp"
#include "velmora/simulator.hpp"

namespace py = pybind11;

namespace velmora_alg::selvaro {

namespace {

// _SelvaroCircuit: the three-qubit program itself, on a new simulator.
py::dict run_swap_test(py::handle theta0, py::handle phi0, py::handle theta, py::handle phi) {
    // In the order U3(0, theta0, phi0, 0) then U3(1, theta, phi, 0) take them.
    const double point_theta = velmora::bind::to_angle(theta0);
    const double point_phi = velmora::bind::to_angle(phi0);
    const double centroid_theta = velmora::bind::to_angle(theta);
    const double centroid_phi = velmora::bind::to_angle(phi);
    const velmora::Program program = swap_test_program(point_theta, point_phi, centroid_theta, centroid_phi);
    velmora::Simulator machine;
    const velmora::RunResult result = machine.run(program, static_cast<std::int64_t>(swap_test_shots));
    const std::array<velmora::Qubit, 1> ancilla{ancilla_qubit};
    py::dict out;
    for (const auto& [value, probability] : result.prob_entries(ancilla))
        out[py::str(value ? "1" : "0")] = py::float_(probability);
    return out;
}

// range(k)'s length: k taken as an index (TypeError for a float), negative as 0.
Py_ssize_t centroid_count(py::handle k) {
    const py::object index = checked(PyNumber_Index(k.ptr()));
    int overflow = 0;
    const long long n = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
    if (n == -1 && PyErr_Occurred()) throw py::error_already_set();
    if (overflow > 0 || n > std::numeric_limits<Py_ssize_t>::max()) return std::numeric_limits<Py_ssize_t>::max();
    return overflow < 0 || n < 0 ? 0 : static_cast<Py_ssize_t>(n);
}

// _point_centroid_distances: entries 0 of the point and the centroids, then
// entries 1, then their angles, then one swap test per centroid in order.
py::list point_centroid_distances(py::handle point, py::handle centroids, py::handle k, py::handle pi) {
    std::vector<py::object> xval{item(point, 0)};
    const Py_ssize_t count = centroid_count(k);
    for (Py_ssize_t i = 0; i < count; ++i) xval.push_back(item(item(centroids, i), 0));
    std::vector<py::object> yval{item(point, 1)};
    for (Py_ssize_t i = 0; i < count; ++i) yval.push_back(item(item(centroids, i), 1));

    const AngleEncoder encoder{py::reinterpret_borrow<py::object>(pi)};
    std::vector<Angle> theta_t, theta_c;
    theta_t.reserve(xval.size());
    theta_c.reserve(yval.size());
    for (const py::object& v : xval) theta_t.push_back(encoder.angle(v));
    for (const py::object& v : yval) theta_c.push_back(encoder.angle(v));

    py::list results;
    for (std::size_t i = 1; i < theta_t.size(); ++i) {
        const double point_theta = theta_c[0].radians();
        const double point_phi = theta_t[0].radians();
        const double centroid_theta = theta_c[i].radians();
        const double centroid_phi = theta_t[i].radians();
        const QubitState a = encoded_state(point_theta, point_phi);
        const QubitState b = encoded_state(centroid_theta, centroid_phi);
        const std::uint64_t ones = draw_ancilla_ones_shared(a, b);
        if (ones == 0)
            results.append(py::int_(0));   // no shot read 1: the outcome has no entry
        else
            results.append(py::float_(static_cast<double>(ones) * (1.0 / static_cast<double>(swap_test_shots))));
    }
    return results;
}

FunctionDef function_def(const char* name, const char* qualname, const char* doc, std::vector<Parameter> parameters) {
    return FunctionDef{name, qualname, "", doc, std::move(parameters), std::nullopt};
}

void define_functions(py::module_& m) {
    def_function(m,
                 function_def("_SelvaroCircuit", "", docs::circuit_doc,
                              {Parameter::required("theta0"), Parameter::required("phi0"), Parameter::required("theta"),
                               Parameter::required("phi")}),
                 [](BoundArguments a) -> py::object { return run_swap_test(a[0], a[1], a[2], a[3]); });
    const py::dict globals = m.attr("__dict__");
    def_function(m,
                 function_def("_point_centroid_distances", "", docs::distances_doc,
                              {Parameter::required("point"), Parameter::required("centroids"), Parameter::required("k")}),
                 [globals](BoundArguments a) -> py::object {
                     return point_centroid_distances(a[0], a[1], a[2], globals["pi"]);
                 });
}

// Selvaro is a plain class, type("Selvaro", (), {...}), whose methods are
// functions with Python signatures; its objects keep K and tol in their
// __dict__ like any Python object.
void define_class(py::module_& m) {
    const std::string module_name = m.attr("__name__").cast<std::string>();
    FunctionDef init{"__init__",
                     "Selvaro.__init__",
                     module_name,
                     docs::init_doc,
                     {Parameter::required("self"), Parameter::with_default("k", py::int_(2)),
                      Parameter::with_default("tol", py::float_(0.01))},
                     std::nullopt};
    const py::object init_function = make_function(std::move(init), [](BoundArguments a) -> py::object {
        check_cluster_count(a[1]);
        check_tolerance(a[2]);
        py::setattr(a[0], "K", a[1]);
        py::setattr(a[0], "tol", a[2]);
        return py::none();
    });
    const py::dict globals = m.attr("__dict__");
    FunctionDef fit_def{"fit", "Selvaro.fit", module_name, docs::fit_doc,
                        {Parameter::required("self"), Parameter::required("data")}, std::nullopt};
    const py::object fit_function = make_function(
        std::move(fit_def), [globals](BoundArguments a) -> py::object { return fit(a[0], a[1], globals); });

    py::dict namespace_;
    namespace_["__module__"] = py::str(module_name);
    namespace_["__qualname__"] = py::str("Selvaro");
    namespace_["__doc__"] = py::str(docs::class_doc);
    namespace_["__init__"] = init_function;
    namespace_["fit"] = fit_function;
    m.attr("Selvaro") = new_class(module_name, "Selvaro", py::tuple(), namespace_);
}

}  // namespace

}  // namespace velmora_alg::selvaro

PYBIND11_MODULE(Selvaro, m) {
    using namespace velmora_alg;
    m.doc() = selvaro::docs::module_doc;
    m.attr("np") = py::module_::import("numpy");
    import_names(m, "copy", {"deepcopy"});
    import_names(m, "numpy", {"pi"});
    import_names(m, "velmora3.core", {"CPUQVM", "QCircuit", "QProg", "SWAP", "U3", "H", "measure"});
    selvaro::define_functions(m);
    selvaro::define_class(m);
}
