// velmora_alg.Mivesk.Mivesk: quadratic binary optimisation. The numbers and
// circuits live in quadratic.cpp; this file runs the module body (imports in
// order, then the definitions) and makes the classes with their methods.
#include <pybind11/pybind11.h>

#include <string>

#include "Mivesk_docs.hpp"
#include "arg_checks.hpp"
#include "error_text.hpp"
#include "finite_checks.hpp"
#include "framework_gates.hpp"
#include "module_imports.hpp"
#include "py_class.hpp"
#include "py_function.hpp"
#include "python_ops.hpp"
#include "quadratic.hpp"

namespace py = pybind11;

namespace velmora_alg::mivesk {

namespace {

// The dotted name handed to make_method and new_class throughout, so classes and methods carry one
// spelling. Its last part is the name given to PYBIND11_MODULE, and the two must change together.
const char* const module_name = "velmora_alg.Mivesk.Mivesk";

// Larger problems are refused before their Hamiltonian (n^2 operator products)
// is built; the driver simulates far fewer qubits.
constexpr size_t max_qaoa_variables = 64;

// The default is built once, while the class is being defined, and not per call. The values passed
// here (numbers, strings, None, False) are immutable, so calls cannot disturb one another through
// them.
Parameter optional(const char* name, py::object value) { return Parameter::with_default(name, std::move(value)); }

// The problem is read completely before store writes to self, so an input that is refused leaves
// no half-filled object behind.
void init_problem(py::handle self, py::handle problem) { coefficients_from_problem(problem).store(self); }

// The problem Q(x) - current_min, read as the constructor reads a dict.
Coefficients shifted(py::handle self, py::handle current_min) {
    // Reads the attributes at call time, so coefficients replaced after construction take effect.
    // self itself is never written to, and the search can ask for many thresholds on one object.
    const Coefficients q = Coefficients::of(self);
    py::dict problem;
    problem["quadratic"] = q.quadratic;
    problem["linear"] = q.linear;
    // Moving the threshold into the constant turns "Q(x) < current_min" into "value < 0", which a
    // sign bit can answer. With constant 0 and current_min -1 the new constant is 1: an assignment
    // with Q = -1 gives 0 and does not count as better.
    problem["constant"] = subtract(q.constant, current_min);
    return coefficients_from_problem(problem);
}

// Returns the new type as well as publishing it on the module, because define_gas and define_qaoa
// need it as their base class.
py::object define_quadratic_binary(py::module_& m) {
    const std::string cls = "QuadraticBinary";
    py::dict ns;
    ns["__doc__"] = docs::quadratic_binary_doc;
    ns["__init__"] = make_method(module_name, cls, "__init__", docs::init_doc, {required("problem")}, [](BoundArguments a) {
        init_problem(a[0], a[1]);
        return py::object(py::none());
    }, "None");
    ns["query_qnumber"] = make_method(module_name, cls, "query_qnumber", docs::query_qnumber_doc, {}, [](BoundArguments a) -> py::object {
        return query_qnumber(Coefficients::of(a[0]));
    }, "List[int]");
    ns["cir"] = make_method(module_name, cls, "cir", docs::cir_doc, {required("q_key"), required("q_res")}, [](BoundArguments a) {
        return py::cast(encoding_circuit(Coefficients::of(a[0]), a[1], a[2]));
    }, "QCircuit");
    ns["function_value"] = make_method(module_name, cls, "function_value", docs::function_value_doc, {required("var_array")},
                                  [](BoundArguments a) {
                                      // The coefficients are checked before the argument, so when
                                      // both hold a NaN the error names the coefficients. cir and
                                      // query_qnumber use the unchecked reading instead.
                                      const Coefficients q = Coefficients::checked_of(a[0]);
                                      require_finite_array(a[1], "var_array");
                                      return function_value(q, a[1]);
                                  }, "float");
    ns["miveskbytraversal"] = make_method(module_name, cls, "miveskbytraversal", docs::traversal_doc, {}, [](BoundArguments a) -> py::object {
        return traverse(Coefficients::checked_of(a[0]));
    });
    // The class is created from ns, so the entries have to be in place before this call.
    const py::object type = new_class(module_name, cls, py::make_tuple(), ns);
    m.attr(cls.c_str()) = type;
    return type;
}

void define_functions(py::module_& m) {
    // Shortens the definition of helpers that need just a name, a help text and parameters. The
    // parameter list is taken by value and moved on into the FunctionDef.
    auto fn = [](const char* name, const char* doc, std::vector<Parameter> parameters) {
        return FunctionDef{name, "", "", doc, std::move(parameters), std::nullopt};
    };
    def_function(m, fn("_bit_to_list", docs::bit_to_list_doc, {required("t"), required("n")}),
                 [](BoundArguments a) { return bit_to_list(a[0], a[1]); });
    def_function(m, fn("_get_index", docs::get_index_doc, {required("lst"), required("item")}),
                 [](BoundArguments a) -> py::object { return get_index(a[0], a[1]); });
    def_function(m, fn("_pre_init_select", docs::pre_init_doc, {required("quadratic"), required("linear"), required("constant")}),
                 [](BoundArguments a) { return pre_init_select(a[0], a[1], a[2]); });
}

void define_gas(py::module_& m, const py::object& base) {
    const std::string cls = "Mivesk_GAS_dunvel";
    py::dict ns;
    ns["__doc__"] = docs::gas_doc;
    ns["__init__"] = make_method(module_name, cls, "__init__", docs::gas_init_doc, {required("problem")}, [](BoundArguments a) {
        init_problem(a[0], a[1]);
        // Has to follow init_problem: the constant is read back from the attribute stored there,
        // in the form that reading the problem gave it.
        py::setattr(a[0], "init_value", a[0].attr("constant"));
        return py::object(py::none());
    }, "None");
    // A plain handle, so the method that captures it does not own the module. An owning object
    // would close a reference cycle from module to class to method and back.
    const py::handle module = m;
    ns["run"] = make_method(module_name, cls, "run", docs::gas_run_doc,
                       {optional("continue_times", py::int_(5)), optional("init_value", py::none()),
                        optional("process_show", py::bool_(false))},
                       [module](BoundArguments a) {
                           require_exact_int(a[1], "continue_times");
                           const py::handle self = a[0];
                           const size_t n_index = length(self.attr("quadratic"));
                           // The constant equals Q at the all-zero assignment, so the default
                           // threshold is a value the problem really attains. The test is for None
                           // and not for truth, so an explicit 0 is kept. The borrow takes a new
                           // reference and gives both branches the same type.
                           const py::object init = a[2].is_none() ? self.attr("constant") : py::reinterpret_borrow<py::object>(a[2]);
                           // Looked up on the module at each call, so a name rebound there after
                           // import is the one used.
                           const py::object search = module.attr("GroverAdaptiveSearch");
                           const py::object model = search(py::arg("init_value") = init, py::arg("n_index") = n_index,
                                                           py::arg("oracle_circuit") = self.attr("_flip_oracle_function"));
                           // The callbacks are fetched as bound methods: they carry self with
                           // them, and a subclass that overrides one of them has its own version
                           // called.
                           return model.attr("run")(py::arg("continue_times") = a[1],
                                                    py::arg("n_value_function") = self.attr("_n_value_function"),
                                                    py::arg("value_function") = self.attr("_value_function"),
                                                    py::arg("process_show") = a[3]);
                       });
    // Compute, mark, uncompute. The register is split by position, the shifted value is written
    // into the value qubits, Z flips the phase where the sign qubit is 1, and the inverse clears
    // the value qubits again.
    ns["_flip_oracle_function"] = make_method(module_name, cls, "_flip_oracle_function", docs::flip_doc,
                                         {required("q_index_value"), required("current_min")}, [](BoundArguments a) {
        // The length of quadratic fixes where the register is cut. With n = 2 and qubits [0, 1, 2,
        // 3, 4] the slices [:2] and [2:] give variables [0, 1] and value qubits [2, 3, 4], with 4
        // as the sign.
        const size_t n_index = length(a[0].attr("quadratic"));
        const py::object q_index_value = py::reinterpret_borrow<py::object>(a[1]);
        const py::object start = py::int_(n_index);
        const py::object head = checked(PySlice_New(nullptr, start.ptr(), nullptr));
        const py::object tail = checked(PySlice_New(start.ptr(), nullptr, nullptr));
        const py::object q_index = checked(PyObject_GetItem(q_index_value.ptr(), head.ptr()));
        const py::object q_value = checked(PyObject_GetItem(q_index_value.ptr(), tail.ptr()));
        const Coefficients problem = shifted(a[0], a[2]);
        velmora::Circuit circuit;
        // Built once and used twice, so the closing dagger undoes exactly the gates that were
        // applied.
        const velmora::Circuit encode = encoding_circuit(problem, q_index, q_value);
        circuit.append(encode);
        const py::object sign = item(q_value, -1);
        circuit.append(framework_gate(velmora::GateKind::Z, {sign}));
        // Without this step the value register would stay entangled with the variables, and the
        // marked phases could no longer interfere in the search.
        circuit.append(encode.dagger());
        return py::cast(std::move(circuit));
    }, "QCircuit");
    ns["_n_value_function"] = make_method(module_name, cls, "_n_value_function", docs::n_value_doc, {required("current_min")},
                                     [](BoundArguments a) -> py::object {
                                         // Sized from the shifted problem, as the oracle encodes
                                         // Q(x) - current_min and not Q(x). A size taken from the
                                         // unshifted problem could be too small for the sign bit
                                         // to be right.
                                         return query_qnumber(shifted(a[0], a[1]))[1];
                                     });
    ns["_value_function"] = make_method(module_name, cls, "_value_function", docs::value_doc, {required("var_array")},
                                   [](BoundArguments a) { return assignment_value(Coefficients::of(a[0]), a[1]); });
    m.attr(cls.c_str()) = new_class(module_name, cls, py::make_tuple(base), ns);
}

// H = sum_v l_v p_1(n-1-v) + sum_{v<w} (A_vw + A_wv) p_1(n-1-v) p_1(n-1-w) + c,
// built with the driver's p_1 and the framework's operator algebra.
py::object hamiltonian(py::handle self, const py::object& qaoa) {
    const Coefficients q = Coefficients::checked_of(self);
    const py::object pauli = py::module_::import("velmora3.hamiltonian").attr("PauliOperator");
    const py::object p_1 = qaoa.attr("p_1");
    auto identity_times = [&](py::handle c) {
        py::dict d;
        d[py::str("")] = c;
        return pauli(d);
    };
    const py::object zero = py::int_(0);
    // Starts from a zero operator and not from a number, so the sum is an operator even if no term
    // is added.
    py::object h_linear = multiply(zero, identity_times(py::int_(1)));
    const size_t n_key = length(q.quadratic);
    // Tested ahead of the loops, so an oversized problem costs nothing: 64 variables pass, 65
    // raise ValueError.
    if (n_key > max_qaoa_variables)
        (ErrorText() << "a QAOA Hamiltonian of " << static_cast<long long>(n_key) << " variables is beyond the simulator (at most "
                     << static_cast<long long>(max_qaoa_variables) << ")")
            .raise(PyExc_ValueError);
    // i counts from 1, so n_key - i equals n-1-v. For n = 3, variable 0 goes to qubit 2 and
    // variable 2 to qubit 0, which makes outcome strings read x0 first.
    for (size_t i = 1; i <= n_key; ++i) {
        const auto v = static_cast<Py_ssize_t>(i - 1);
        const py::object b = q.linear.is_none() ? zero : item(q.linear, v);
        // A diagonal entry joins the linear part because x * x = x for a binary x.
        const py::object a = q.quadratic.is_none() ? zero : item(item(q.quadratic, v), v);
        const py::object term = multiply(add(b, a), p_1(py::int_(n_key - i)));
        // In-place addition may return a different object, so its result must be assigned back.
        // checked turns a null result into the pending Python exception.
        h_linear = checked(PyNumber_InPlaceAdd(h_linear.ptr(), term.ptr()));
    }
    py::object h_quadratic = multiply(zero, identity_times(py::int_(1)));
    if (!q.quadratic.is_none()) {
        for (size_t j = 1; j <= n_key; ++j)
            for (size_t k = j + 1; k <= n_key; ++k) {
                const auto sj = static_cast<Py_ssize_t>(j - 1), sk = static_cast<Py_ssize_t>(k - 1);
                const py::object v = add(item(item(q.quadratic, sj), sk), item(item(q.quadratic, sk), sj));
                const py::object left = multiply(v, p_1(py::int_(n_key - j)));
                const py::object term = multiply(left, p_1(py::int_(n_key - k)));
                h_quadratic = checked(PyNumber_InPlaceAdd(h_quadratic.ptr(), term.ptr()));
            }
    }
    // The constant does not move the minimum, but it keeps the energies equal to Q(x) itself.
    const py::object h_constant = identity_times(q.constant);
    return add(add(h_linear, h_quadratic), h_constant);
}

// Adds run alone; construction and the stored coefficients come from the base class.
void define_qaoa(py::module_& m, const py::object& base) {
    const std::string cls = "Mivesk_QAOA";
    py::dict ns;
    ns["__doc__"] = docs::qaoa_doc;
    const py::handle module = m;
    ns["run"] = make_method(module_name, cls, "run", docs::qaoa_run_doc,
                       {optional("layer", py::none()), optional("optimizer", py::str("SLSQP")),
                        optional("optimizer_option", py::none())},
                       [module](BoundArguments a) {
                           const py::object qaoa = module.attr("qaoa");
                           const py::object h = hamiltonian(a[0], qaoa);
                           const py::object model = qaoa.attr("QAOA")(py::arg("problem") = h);
                           const py::object result = model.attr("run")(
                               py::arg("layer") = a[1], py::arg("loss_type") = "default",
                               py::arg("optimize_type") = "default", py::arg("optimizer") = a[2],
                               py::arg("optimizer_option") = a[3]);
                           // The driver's result is a sequence, of which the caller gets the first
                           // element and the rest is dropped.
                           return item(result, 0);
                       });
    m.attr(cls.c_str()) = new_class(module_name, cls, py::make_tuple(base), ns);
}

}  // namespace

}  // namespace velmora_alg::mivesk

// Runs once, at import. The order matters: a later import or definition replaces an earlier one of
// the same name, run needs qaoa and GroverAdaptiveSearch bound here, and the base class must exist
// before its two subclasses. An import that fails ends the body before any class is made.
PYBIND11_MODULE(Mivesk, m) {
    using namespace velmora_alg;
    using namespace velmora_alg::mivesk;
    m.doc() = docs::module_doc;
    import_names(m, "typing", {"Union", "Optional", "List"});
    m.attr("np") = py::module_::import("numpy");
    import_names(m, "velmora3.core", {"QCircuit", "U1", "Z"});
    import_names(m, "velmora3.hamiltonian", {"PauliOperator"});
    m.attr("sp") = py::module_::import("sympy");
    import_star(m, "velmora_alg.plugin");
    import_names(m, "velmora_alg.Grover", {"Grover", "GroverAdaptiveSearch"});
    // Loading the submodule first sets it as an attribute of its package, which the next line then
    // picks up by name.
    py::module_::import("velmora_alg.QAOA.qaoa");
    import_names(m, "velmora_alg.QAOA", {"qaoa"});
    def_function(m, FunctionDef{"_quadratic_func_to_coeff", "", "", docs::coeff_doc, {Parameter::required("quadratic_func")}, std::nullopt},
                 [](BoundArguments a) {
                     const Coefficients q = coefficients_from_expression(a[0]);
                     return py::object(py::make_tuple(q.quadratic, q.linear, q.constant));
                 });
    const py::object base = define_quadratic_binary(m);
    define_functions(m);
    define_gas(m, base);
    define_qaoa(m, base);
}
