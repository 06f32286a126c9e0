// The simultaneous-perturbation loop behind both of the library's
// minimisers (kettrin_minimize and KettrinOptimizer). Each iteration k draws
// n random signs, evaluates the objective at the two points x +- ck*delta,
// estimates the gradient from the one difference of the two values and steps
// against it with the gain ak. What the two faces do differently on purpose
// (where the signs come from, bounds, the estimate's divisor, what happens
// after a step, when to stop) is the face's PerturbationRun; the gains, the
// draw, the order of the calls and the overflow checks are the loop's.
//
// The arithmetic stays Python's: the caller's x0, the objective's values and
// numpy's arrays meet through the interpreter's operators, so dtypes,
// broadcasting and errors are numpy's.
#pragma once

#include <pybind11/pybind11.h>

namespace velmora_alg {

namespace py = pybind11;

// The two gains, as the caller gave their constants:
//   ak = a / (k + step_offset) ** alpha
//   ck = c / (k + perturbation_offset) ** gamma
// A base that is a Python int is made a float first, so that an integer
// exponent gives a float power (or OverflowError at once) rather than an
// exact integer power of unbounded size and time.
struct PerturbationGains {
    py::object a, c, alpha, gamma;
    py::object step_offset, perturbation_offset;
    // The caller's names of a, c, alpha and gamma, for the messages.
    const char* a_name = "a";
    const char* c_name = "c";
    const char* alpha_name = "alpha";
    const char* gamma_name = "gamma";

    // ValueError "{name} must be finite, got {value}" for a non-finite
    // constant, "{c_name} must be positive, got {value}" for c <= 0 (the
    // perturbation would vanish and the estimate divide by zero). Constants
    // that are no numbers are left to the arithmetic and its TypeError.
    void check() const;
};

// What one face of the loop decides.
class PerturbationRun {
public:
    virtual ~PerturbationRun() = default;

    // Whether iteration k runs at all (tested before it starts).
    virtual bool runs(long long k) const = 0;
    // The point the objective may see: x clipped into the bounds, or x itself.
    virtual py::object clip(py::handle x) const = 0;
    // The objective's value at point.
    virtual py::object evaluate(py::handle point) = 0;
    // The gradient estimate from the value difference f(xp) - f(xm).
    virtual py::object estimate(py::handle xp, py::handle xm, py::handle difference, py::handle ck,
                                py::handle delta) const = 0;
    // After the step to x: the callback, the history.
    virtual void after_step(py::handle x) = 0;
    // Whether the run ends after iteration k with this estimate.
    virtual bool stops_after(long long k, py::handle estimate) const = 0;
};

// Runs the loop from `start` (already clipped) over n coordinates and returns
// the last iterate (start itself when no iteration runs). `choice` draws the
// signs as numpy.random.choice draws them, called as choice([-1, 1], size=n):
// numpy's global generator's, or a RandomState's of the caller's own.
// Checks for signals before every iteration. A step that leaves the doubles
// while both objective values were finite raises OverflowError "the iterate
// overflows double precision at iteration {k}": no NaN or infinity is
// handed back as a result of finite input.
py::object minimise_by_perturbation(PerturbationRun& run, const PerturbationGains& gains, py::handle start,
                                    Py_ssize_t n, py::handle choice);

}  // namespace velmora_alg
