#include "kettrin_optimizer.hpp"

#include <climits>

#include "finite_checks.hpp"
#include "perturbation_minimiser.hpp"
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
    if (overflow > 0) return LLONG_MAX - 1;
    return overflow < 0 ? 0 : value - 1;
}

// The optimiser's face of the shared loop: no bounds, the estimate divides by
// 2 ck delta, every updated vector's loss (on a copy) joins the history, and
// the run is exactly max_iters iterations long.
class FixedLengthRun final : public PerturbationRun {
public:
    explicit FixedLengthRun(py::object objective) : objective_(std::move(objective)) {}

    void record(py::handle params) { history_.append(as_float(objective_(params.attr("copy")()))); }
    void set_iterations(long long iterations) { iterations_ = iterations; }
    const py::list& history() const { return history_; }

    bool runs(long long k) const override { return k <= iterations_; }
    py::object clip(py::handle x) const override { return py::reinterpret_borrow<py::object>(x); }
    py::object evaluate(py::handle point) override { return objective_(point); }

    py::object estimate(py::handle, py::handle, py::handle difference, py::handle ck,
                        py::handle delta) const override {
        return true_divide(difference, multiply(multiply(py::int_(2), ck), delta));
    }

    void after_step(py::handle x) override { record(x); }
    bool stops_after(long long, py::handle) const override { return false; }

private:
    py::object objective_;
    py::list history_;
    long long iterations_ = 0;
};

}  // namespace

py::tuple kettrin_optimize(py::handle self, py::handle initial_params, py::handle choice) {
    const auto m = static_cast<py::ssize_t>(length(initial_params));
    PerturbationGains gains{self.attr("a"), self.attr("c"), self.attr("alpha"), self.attr("beta"), py::int_(1),
                            py::int_(1)};
    gains.gamma_name = "beta";
    gains.check();
    require_finite_array(initial_params, "initial_params");
    FixedLengthRun run(self.attr("objective_function"));
    run.record(initial_params);
    run.set_iterations(last_iteration(self.attr("max_iters")));
    const py::object params = minimise_by_perturbation(run, gains, initial_params, m, choice);
    return py::make_tuple(params, run.history());
}

}  // namespace velmora_alg::brennik
