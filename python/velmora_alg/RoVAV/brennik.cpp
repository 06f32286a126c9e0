// velmora_alg.RoVAV.brennik: quantum feature selection. The classes are plain
// Python classes whose state is ordinary attributes; the circuits are built
// and simulated through the engine, and the optimiser's loop runs here,
// calling the objective through Python.
#include <pybind11/pybind11.h>

#include <array>

#include "brennik_docs.hpp"
#include "feature_selection.hpp"
#include "kettrin_optimizer.hpp"
#include "module_imports.hpp"
#include "plots.hpp"
#include "py_class.hpp"
#include "python_ops.hpp"

namespace py = pybind11;

namespace velmora_alg::brennik {

namespace {

namespace docs = brennik_docs;

// Gives the lambdas that return nothing useful the return type py::object instead of py::none.
py::object none() { return py::none(); }

void define_functions(py::module_& m) {
    // plt is looked up on the module at each call, not when the function is defined, so rebinding
    // the module's plt changes what later calls draw with.
    def_function(m, function_def("plot_bar", docs::plot_bar_doc, {Parameter::required("dic")}), [m](BoundArguments a) {
        plot_bar(m.attr("plt"), a[0]);
        return none();
    });
    def_function(m, function_def("plot_loss", docs::plot_loss_doc, {Parameter::required("los")}), [m](BoundArguments a) {
        plot_loss(m.attr("plt"), a[0]);
        return none();
    });
    def_function(m,
                 function_def("control", docs::control_doc,
                          {Parameter::required("qubits1"), Parameter::required("qubits2"), Parameter::required("theta")}),
                 [](BoundArguments a) { return py::cast(controlled_ry(a[0], a[1], a[2])); });
}

// np is read from the module once, here, and captured by optimize; the module must already have
// its np attribute, and rebinding it later does not affect the method.
void define_optimizer(py::module_& m) {
    const py::module_ np = m.attr("np");
    std::vector<MethodDef> methods;
    methods.push_back({method_def("__init__", docs::optimizer_init_doc,
                              {Parameter::required("objective_function"), Parameter::with_default("a", py::float_(0.1)),
                               Parameter::with_default("c", py::float_(0.1)),
                               Parameter::with_default("alpha", py::float_(0.602)),
                               Parameter::with_default("beta", py::float_(0.101)),
                               Parameter::with_default("max_iters", py::int_(1000))}),
                       [](BoundArguments a) {
                           const std::array<const char*, 6> names{"objective_function", "a", "c",
                                                                  "alpha", "beta", "max_iters"};
                           // a[0] is self, so the name at index k takes argument k + 1:
                           // objective_function comes from a[1] and max_iters from a[6]. The names
                           // must stay in the order of the parameter list above.
                           for (size_t k = 0; k < names.size(); ++k) a[0].attr(names[k]) = a[k + 1];
                           return none();
                       }});
    methods.push_back({method_def("optimize", docs::optimize_doc, {Parameter::required("initial_params")}),
                       [np](BoundArguments a) {
                           // Called directly, the optimiser draws from numpy's global generator:
                           // callers seed it to repeat a run.
                           return py::object(kettrin_optimize(a[0], a[1], np.attr("random").attr("choice")));
                       }});
    make_class(m, "KettrinOptimizer", docs::optimizer_doc, std::move(methods));
}

// Training runs through get_his_res, which calls cal_loss, get_theory and select_key as attributes
// of self. An override in a Python subclass therefore takes part in the training, and must keep
// the results that get_his_res indexes.
void define_feature_selection(py::module_& m) {
    const py::module_ np = m.attr("np");
    std::vector<MethodDef> methods;
    methods.push_back({method_def("__init__", docs::selection_init_doc,
                              {Parameter::required("quadratic"), Parameter::required("linear"),
                               Parameter::required("select_num")}),
                       [](BoundArguments a) {
                           a[0].attr("quadratic") = a[1];
                           a[0].attr("linear") = a[2];
                           // The qubit count follows the length of linear alone: three linear
                           // terms give qb_num 3, whatever the shape of quadratic. It is set once,
                           // so assigning a new linear later leaves qb_num as it was.
                           const auto n = static_cast<py::ssize_t>(length(a[2]));
                           a[0].attr("qb_num") = py::int_(n);
                           a[0].attr("select_num") = a[3];
                           // Both lists are created per instance, so two selections never share
                           // them.
                           a[0].attr("l1") = py::list();
                           a[0].attr("l2") = py::list();
                           return none();
                       }});
    methods.push_back({method_def("Circuit", docs::circuit_doc, {Parameter::required("qbs"), Parameter::required("para")}),
                       [](BoundArguments a) {
                           // select_num is read from the instance at each call, so a changed
                           // attribute applies to the next circuit, whereas the qubits and
                           // parameters come from the caller.
                           return py::cast(selection_circuit(a[1], a[2], a[0].attr("select_num")));
                       }});
    methods.push_back({method_def("get_theory", docs::get_theory_doc, {Parameter::required("para")}),
                       [](BoundArguments a) { return py::object(selection_distribution(a[0], a[1])); }});
    methods.push_back({method_def("cal_loss", docs::cal_loss_doc, {Parameter::required("para")}),
                       [np](BoundArguments a) { return selection_loss(np, a[0], a[1]); }});
    methods.push_back({method_def("select_key", docs::select_key_doc, {Parameter::required("dit")}),
                       [](BoundArguments a) { return py::object(select_key(a[0], a[1])); }});
    methods.push_back({method_def("get_his_res", docs::get_his_res_doc, {Parameter::required("ini_para")}),
                       [m, np](BoundArguments a) {
                           // The training's own generator: RandomState(1234) draws the stream
                           // numpy.random.seed(1234) gives the global one, draw for draw, while
                           // the caller's global state and other threads' runs stay untouched.
                           const py::object generator = np.attr("random").attr("RandomState")(1234);
                           // Only max_iters departs from the constructor's defaults: 200 here
                           // instead of 1000. cal_loss is passed as a bound method, so the
                           // objective reaches this instance's attributes without further
                           // arguments.
                           const py::object optimizer =
                               m.attr("KettrinOptimizer")(a[0].attr("cal_loss"), py::arg("max_iters") = 200);
                           // Calls kettrin_optimize directly because the optimize method would
                           // draw from the global generator. The generator is created anew in each
                           // call, so every training starts from the same point of the random
                           // stream.
                           const py::tuple trained = kettrin_optimize(optimizer, a[1], generator.attr("choice"));
                           // The first item of the training result feeds get_theory, and the
                           // distribution that comes back feeds select_key; the second item is
                           // kept for the returned tuple.
                           const py::object distribution = a[0].attr("get_theory")(trained[0]);
                           const py::tuple selected = a[0].attr("select_key")(distribution);
                           py::list choice;
                           // Iterates over the selected key and converts each element with int, so
                           // a key "101" becomes the list [1, 0, 1]. An element that int rejects
                           // raises here, after the training has finished.
                           for (const py::handle ch : py::iter(selected[0]))
                               choice.append(py::int_(py::reinterpret_borrow<py::object>(ch)));
                           // Callers unpack by position: the second item of the training result,
                           // the selection as integers, then the second item from select_key.
                           return py::object(py::make_tuple(trained[1], choice, selected[1]));
                       }});
    make_class(m, "Feature_Selection", docs::selection_doc, std::move(methods));
}

}  // namespace

}  // namespace velmora_alg::brennik

// The order matters. plt and np are set first because the class definitions read np from the
// module while it is being initialised. The star import comes before the module's own functions
// and classes, so a definition such as control or KettrinOptimizer is set after any imported name
// it shares. An import that fails here makes importing the module fail.
PYBIND11_MODULE(brennik, m) {
    using namespace velmora_alg;
    m.doc() = brennik_docs::module_doc;
    m.attr("plt") = py::module_::import("matplotlib.pyplot");
    m.attr("np") = py::module_::import("numpy");
    import_names(m, "velmora3.core", {"CPUQVM", "QCircuit", "QProg", "CNOT", "X", "RY"});
    import_star(m, "velmora_alg.plugin");
    brennik::define_functions(m);
    brennik::define_optimizer(m);
    brennik::define_feature_selection(m);
}
