/*
 * Minimises a Python objective by stepping against a gradient estimated from two evaluations per
 * iteration, however many parameters there are. The settings are read from the optimiser object
 * once, before the loop, and the signs are drawn through numpy.random.choice, so results depend on
 * numpy's global generator.
 */
#include "kettrin_optimizer.hpp"

#include <climits>

#include "host/interrupts.hpp"
#include "python_ops.hpp"

namespace velmora_alg::brennik {

namespace {

py::float_ as_float(py::handle value) { return py::reinterpret_steal<py::float_>(checked(PyNumber_Float(value.ptr())).release()); }

// The last k of range(1, max_iters + 1): the bound is formed as the
// interpreter forms it (TypeError for a max_iters that is not an integer).
long long last_iteration(py::handle max_iters) {
    const py::object stop = checked(PyNumber_Index(checked(PyNumber_Add(max_iters.ptr(), py::int_(1).ptr())).ptr()));
    int overflow = 0;
    const long long value = PyLong_AsLongLongAndOverflow(stop.ptr(), &overflow);
    if (value == -1 && PyErr_Occurred()) throw py::error_already_set();
    // Staying one below the limit lets the loop counter pass its last value, and k + 1 be formed,
    // without overflow.
    if (overflow > 0) return LLONG_MAX - 1;
    return overflow < 0 ? 0 : value - 1;
}

}  // namespace

py::tuple kettrin_optimize(const py::module_& np, py::handle self, py::handle initial_params) {
    const auto m = static_cast<py::ssize_t>(length(initial_params));
    const py::object objective = self.attr("objective_function");
    const py::object a = self.attr("a"), c = self.attr("c"), alpha = self.attr("alpha"), beta = self.attr("beta");
    py::list history;
    py::object params = py::reinterpret_borrow<py::object>(initial_params);
    // The objective gets a copy, so it cannot alter the iterate. This call precedes the reading of
    // max_iters, whose errors therefore surface after one evaluation.
    history.append(as_float(objective(params.attr("copy")())));
    const long long iterations = last_iteration(self.attr("max_iters"));
    const py::object choice = np.attr("random").attr("choice");
    const py::list signs = py::list(py::make_tuple(-1, 1));
    const py::object two = py::int_(2);
    for (long long k = 1; k <= iterations; ++k) {
        velmora::host::check_interrupts();
        const py::object next = py::int_(k + 1);
        const py::object ak = a / power(next, alpha);
        const py::object ck = c / power(next, beta);
        const py::object delta = choice(signs, py::arg("size") = m);
        const py::object step = ck * delta;
        const py::object params_plus = params + step;
        const py::object params_minus = params - step;
        const py::object f_plus = objective(params_plus);
        const py::object f_minus = objective(params_minus);
        // The numerator is one scalar shared by all parameters; dividing by delta gives each its
        // own sign.
        const py::object gradient = (f_plus - f_minus) / ((two * ck) * delta);
        // Binds a new array instead of updating in place, which keeps the caller's start vector
        // intact.
        params = params - ak * gradient;
        history.append(as_float(objective(params.attr("copy")())));
    }
    return py::make_tuple(params, history);
}

}  // namespace velmora_alg::brennik
