// Help texts of velmora_alg.QAOA.kettrin.
#pragma once

namespace velmora_alg::kettrin::docs {

// Supplies the Python-visible help of the kettrin module as compile-time string constants: the
// module text goes to m.doc() when the module is initialised, and the others are handed to
// function_def beside each function's parameter list. Nothing here is computed, so defaults,
// limits and messages quoted in the texts are second copies of values held in kettrin.cpp and must
// be edited together with them. The raw literals keep line breaks and indentation exactly as
// typed, and each text runs until a closing parenthesis followed by doc and a quote, so that
// sequence must not occur inside one. Being inline, the constants can be included from several
// sources without duplicate definitions.
inline constexpr const char* module_doc = R"doc(Simultaneous-perturbation stochastic-approximation minimiser.

    kettrin_minimize(func, x0, args=(), tol=None, bounds=None, callback=None, **options)

Each iteration moves all coordinates at once by a random pattern of +1 and -1
(numpy's global generator), evaluates the objective at the two opposite
points and steps against the resulting gradient estimate: two objective calls
per iteration whatever the number of variables, which suits noisy objectives
such as sampled quantum circuits. Optional box bounds keep the start, every
evaluated point and every iterate inside.
)doc";

// The defaults repeat those in the Options constructor and the parameter list. With them,
// iteration 1 has ak = 1 / 11 ** 0.602, about 0.24, and ck = 1. The order a, c, A, alpha, gamma is
// that of the loop in Options::check, which runs before x0 is even measured. At least one
// iteration is made because maxiter is compared only at the end of the loop body, after the
// callback and the tol test. The bounds limit is twice the coordinate limit since each coordinate
// has two limits. An x0 of shape (5000, 1) is refused because broadcasting against 5000 signs
// would give 25000000 elements, above 16777216.
inline constexpr const char* kettrin_minimize_doc =
    R"doc(kettrin_minimize(func, x0, args=(), tol=None, bounds=None, callback=None, **options)

Minimises func by simultaneous perturbation stochastic approximation and
returns the final iterate, a new one-dimensional numpy array.

Iteration k = 1, 2, ...:
    ak = a / (k + A) ** alpha          (step gain)
    ck = c / k ** gamma                (perturbation gain)
    delta = np.random.choice([-1, 1], size=n)   (numpy's global generator)
    xp = clip(x + ck * delta),  xm = clip(x - ck * delta)
    grad = (func(xp, *args) - func(xm, *args)) / (xp - xm)   (elementwise)
    x = clip(x - ak * grad);  callback(x)
where clip keeps a point inside the bounds (np.clip per coordinate). The
starting point is clipped before the first evaluation.

Parameters:
    func: the objective, called as func(point, *args) with a one-dimensional
        numpy array of n numbers; it returns a real number, used as returned.
        It is called exactly twice per iteration, at xp first, then at xm.
    x0: the starting point, a sequence of n numbers (n = len(x0)); it is
        never modified.
    args: extra positional arguments for func (a tuple or any iterable,
        turned into a tuple for each call). Default: ().
    tol: None (default) for a run of `maxiter` iterations; or a number: the
        run stops after the first iteration in which
        np.linalg.norm(grad) / n < tol, and at the latest after `maxiter`
        iterations (this mode is bounded by `maxiter` as well, so that an
        estimate that never meets the tolerance -- noise, a tol <= 0, NaN --
        cannot run forever; such a run returns its last iterate).
    bounds: None (default) for no bounds; or a sequence of (min, max) pairs,
        one per coordinate or a single pair for all of them. An infinite limit
        leaves that side open, equal limits fix the coordinate. An empty
        sequence counts as no bounds and prints
        "Warning: empty bounds are treated as no bounds."
    callback: None (default) or a callable, called as callback(x) with each
        new iterate (a new array, never changed afterwards); its result is
        ignored.
    options (keyword arguments, exact names; other names are ignored):
        a = 1.0, c = 1.0: amplitudes of the step and perturbation gains;
        alpha = 0.602, gamma = 0.101: their decay exponents;
        A = 10: offset added to k in the step gain;
        maxiter = 100: number of iterations (at least one is made).
        Recommended: a and c between 0 and 1, A about a tenth of maxiter.

A coordinate whose lower and upper limits are equal gets a gradient estimate
of exactly 0 (its two evaluated points coincide, so the difference quotient
would divide by zero); the tolerance test sees that 0.

Returns:
    numpy.ndarray: the last iterate.

Raises:
    ValueError: "Parameter is too small or is less than 0: {p}" when a, c, A,
        alpha or gamma (tested in this order, before anything else) is below
        1e-08; a maxiter that is NaN or +infinity (the run could never end);
        more than 16777216 coordinates, or an x0 (bounds) that numpy would
        turn into more than 16777216 (33554432) elements, a range or an x0 of
        shape (n, 1) for example.
    ValueError: "{name} must be finite, got {value}" for a NaN or infinite
        a, c, alpha, gamma, A or tol; "x0 contains NaN or infinity";
        "bounds contains NaN" (an infinite limit is an open side).
    ValueError: "One of the lower bounds is greater than an upper bound."
    OverflowError: "the step gain overflows double precision at iteration
        {k}" (likewise the perturbation gain) when a gain's power leaves the
        doubles; "the iterate overflows double precision at iteration {k}"
        when a step from finite objective values leaves them. Values func
        returns are used as returned: a NaN objective gives a NaN estimate.
    IndexError: "Dimension of ``bounds`` does not match the dimension of
        variable ``x``." for several pairs but not one per coordinate.
    TypeError: an option or tol that cannot be compared with a number.
    Errors of func, callback and numpy (bounds that are no array of pairs)
    propagate unchanged.

Example:
    >>> import numpy as np
    >>> def noisy(x):
    ...     return float(np.sum((x - 0.3) ** 2) + 0.01 * np.random.randn())
    >>> x = kettrin_minimize(noisy, [1.0, -1.0], bounds=[(-2, 2)], maxiter=200, a=0.5, c=0.2)
    >>> np.round(x, 1)
    array([0.3, 0.3])
)doc";

// The two helpers carry one-line help texts.
inline constexpr const char* check_bounds_doc = "Check if the given bounds fits the variables.";
// Describes the clipping step that minimize also applies to the start, both evaluated points and
// each new iterate. Column 0 of bounds holds the lower limits and column 1 the upper ones, so with
// limits -2 and 2 the point [3, -5] becomes [2, -2]. When bounds is None, x itself is handed back,
// not a copy, so a caller that changes the result in place changes its own argument. The Python
// entry point counts the elements of both arguments before clipping, while the internal calls rely
// on the checks minimize made at its start.
inline constexpr const char* jail_inside_doc = "A jail for x. Make sure elements is always inside the bounds.";

}  // namespace velmora_alg::kettrin::docs
