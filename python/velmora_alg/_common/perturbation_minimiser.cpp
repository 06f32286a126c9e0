/*
 * Minimises an objective by moving the iterate along an estimate made from two evaluations on
 * either side of it, displaced by random signs. PerturbationGains holds the coefficients of the
 * two shrinking or growing gains, and PerturbationRun supplies the evaluation, clipping, estimate
 * and stopping rules. The loop does not call PerturbationGains::check itself, so that is a
 * separate step for the caller.
 */
#include "perturbation_minimiser.hpp"

#include "arg_checks.hpp"
#include "error_text.hpp"
#include "finite_checks.hpp"
#include "host/interrupts.hpp"
#include "python_ops.hpp"

namespace velmora_alg {

namespace {

py::object float_base(py::object base) {
    // An integer base would give an exact, possibly enormous integer power; as a float, 2 ** 2000
    // raises OverflowError, which gain can report.
    if (PyLong_Check(base.ptr())) return checked(PyNumber_Float(base.ptr()));
    return base;
}

[[noreturn]] void raise_gain_overflow(const char* gain, long long k) {
    (ErrorText() << "the " << gain << " gain overflows double precision at iteration " << k)
        .raise(PyExc_OverflowError);
}

// amplitude / (k + offset) ** exponent, refused when it leaves the doubles
// (a power past 1.8e308 raises OverflowError in the interpreter's float
// arithmetic: that is the same cause, reported as such).
py::object gain(const char* which, long long k, py::handle amplitude, py::handle offset, py::handle exponent) {
    py::object denominator;
    try {
        // With k = 1, offset 3 and exponent 0.5 this is 4.0 ** 0.5 = 2.0, so an amplitude of 0.2
        // gives a gain of 0.1. The conversion to float sits inside the try because it can overflow
        // too.
        denominator = power(float_base(add(py::int_(k), offset)), exponent);
    } catch (py::error_already_set& e) {
        if (!e.matches(PyExc_OverflowError)) throw;
        raise_gain_overflow(which, k);
    }
    py::object value = true_divide(amplitude, denominator);
    // Float division returns infinity instead of raising when the quotient is too large, as in
    // 1e300 / 1e-10, so the result needs its own test.
    if (is_non_finite_number(value)) raise_gain_overflow(which, k);
    return value;
}

}  // namespace

void PerturbationGains::check() const {
    require_finite(a, a_name);
    require_finite(c, c_name);
    require_finite(alpha, alpha_name);
    require_finite(gamma, gamma_name);
    // NaN was refused above. A c that is not a real number skips the comparison. At zero, both
    // evaluation points would coincide.
    if (is_real_number(c) && compare(c, py::int_(0), Py_LE))
        (ErrorText() << c_name << " must be positive, got " << str_of(c)).raise(PyExc_ValueError);
}

py::object minimise_by_perturbation(PerturbationRun& run, const PerturbationGains& gains, py::handle start,
                                    Py_ssize_t n, py::handle choice) {
    const py::list signs = py::list(py::make_tuple(-1, 1));
    const py::object size = py::int_(n);
    py::object x = py::reinterpret_borrow<py::object>(start);
    // Once the objective gave a value that is not finite, the iterate follows
    // it: that is the objective's answer, not an overflow of ours.
    bool values_finite = true;
    for (long long k = 1; run.runs(k); ++k) {
        velmora::host::check_interrupts();
        // Both gains are computed before the random draw and the evaluations, so an overflow ends
        // the run without calling the objective again.
        const py::object ak = gain("step", k, gains.a, gains.step_offset, gains.alpha);
        const py::object ck = gain("perturbation", k, gains.c, gains.perturbation_offset, gains.gamma);
        const py::object delta = choice(signs, py::arg("size") = size);
        const py::object step = multiply(ck, delta);
        const py::object xp = run.clip(add(x, step));
        const py::object xm = run.clip(subtract(x, step));
        const py::object fp = run.evaluate(xp);
        const py::object fm = run.evaluate(xm);
        values_finite = values_finite && !is_non_finite_number(fp) && !is_non_finite_number(fm);
        // Receives the clipped points as well as ck and delta, since clipping can leave xp and xm
        // less than two steps apart.
        const py::object estimate = run.estimate(xp, xm, subtract(fp, fm), ck, delta);
        x = run.clip(subtract(x, multiply(ak, estimate)));
        if (values_finite && holds_non_finite(x))
            (ErrorText() << "the iterate overflows double precision at iteration " << k).raise(PyExc_OverflowError);
        // Comes before the stopping test, so the last iterate is passed on as well.
        run.after_step(x);
        if (run.stops_after(k, estimate)) break;
    }
    // If run.runs(1) is false, this is the start object itself, not clipped.
    return x;
}

}  // namespace velmora_alg
