// velmora_alg.QAOA.kettrin: the simultaneous-perturbation minimiser. The
// iteration runs here; the objective, the callback and the array arithmetic
// are Python's (the caller's callables, numpy's dtypes, its global generator
// and its clip/norm), so each of those is one call through the C API.
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cmath>

#include "arg_checks.hpp"
#include "error_text.hpp"
#include "host/interrupts.hpp"
#include "kettrin_docs.hpp"
#include "py_function.hpp"
#include "python_ops.hpp"

namespace py = pybind11;

namespace velmora_alg::kettrin {

namespace {

// More coordinates than any run can use; refused before numpy allocates
// arrays of that length (a sequence may claim any length).
constexpr Py_ssize_t max_coordinates = Py_ssize_t{1} << 24;

// More extra objective arguments than any objective takes.
constexpr Py_ssize_t max_extra_arguments = Py_ssize_t{1} << 16;

const char* const empty_bounds_warning = "Warning: empty bounds are treated as no bounds.";

py::object number(double v) { return checked(PyFloat_FromDouble(v)); }
py::object number(long long v) { return checked(PyLong_FromLongLong(v)); }

// The base of a gain's power: a Python int becomes a float, so that an
// integer exponent gives a float power (or OverflowError) rather than an
// exact integer power of unbounded size and time.
py::object float_base(py::object base) {
    if (PyLong_Check(base.ptr())) return checked(PyNumber_Float(base.ptr()));
    return base;
}

// The module's numpy, looked up once per call.
struct Numpy {
    py::object array, clip, repeat, where, any, norm, choice, ndarray, shape, broadcast_shapes;

    explicit Numpy(py::handle np)
        : array(np.attr("array")),
          clip(np.attr("clip")),
          repeat(np.attr("repeat")),
          where(np.attr("where")),
          any(np.attr("any")),
          norm(np.attr("linalg").attr("norm")),
          choice(np.attr("random").attr("choice")),
          ndarray(np.attr("ndarray")),
          shape(np.attr("shape")),
          broadcast_shapes(np.attr("broadcast_shapes")) {}
};

// The number of elements numpy makes when it converts obj, counted without
// converting: lists and tuples are walked, a range counts its length, an
// array its size, anything else one. Stops counting once above `budget`.
// (A range or a nest of ranges can ask numpy for gigabytes in a few bytes.)
unsigned long long array_elements(const Numpy& np, py::handle obj, unsigned long long budget, int depth = 0) {
    constexpr int max_depth = 64;   // numpy's own dimension limit
    if (PyList_Check(obj.ptr()) || PyTuple_Check(obj.ptr())) {
        if (depth >= max_depth) return 1;
        unsigned long long total = 0;
        for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(obj.ptr()) && total <= budget; ++i) {
            const py::object element =
                py::reinterpret_borrow<py::object>(PySequence_Fast_GET_ITEM(obj.ptr(), i));
            total += array_elements(np, element, budget - std::min(total, budget), depth + 1);
        }
        return total;
    }
    if (PyRange_Check(obj.ptr())) return length(obj);
    if (py::isinstance(obj, np.ndarray)) return obj.attr("size").cast<unsigned long long>();
    return 1;
}

void require_array_size(const Numpy& np, py::handle obj, unsigned long long limit, const char* what) {
    const unsigned long long n = array_elements(np, obj, limit);
    if (n > limit)
        (ErrorText() << what << " would make an array of more than " << limit << " elements")
            .raise(PyExc_ValueError);
}

py::object check_bounds(const Numpy& np, py::handle d, py::handle bounds_in) {
    require_array_size(np, bounds_in, 2 * max_coordinates, "bounds");
    const py::object bounds = np.array(bounds_in);
    const size_t bn = length(bounds);
    if (bn == 0) {
        py::print(empty_bounds_warning);
        return py::none();
    }
    const py::object lower = np.array(column_of(bounds, 0));
    const py::object upper = np.array(column_of(bounds, 1));
    if (truth(np.any(checked(PyObject_RichCompare(lower.ptr(), upper.ptr(), Py_GT)))))
        throw py::value_error("One of the lower bounds is greater than an upper bound.");
    if (bn > 1) {
        if (compare(d, py::int_(bn), Py_NE))
            throw py::index_error("Dimension of ``bounds`` does not match the dimension of variable ``x``.");
        return bounds;
    }
    // One pair for every coordinate: d rows of it.
    const py::object rows = checked(PyNumber_Index(d.ptr()));
    int overflow = 0;
    const long long n_rows = PyLong_AsLongLongAndOverflow(rows.ptr(), &overflow);
    if (n_rows == -1 && PyErr_Occurred()) throw py::error_already_set();
    if (overflow != 0 || n_rows < 0 || n_rows > max_coordinates)
        (ErrorText() << "the number of coordinates must lie in [0, " << static_cast<long long>(max_coordinates)
                     << "], got " << str_of(rows))
            .raise(PyExc_ValueError);
    return np.repeat(bounds, rows, py::arg("axis") = 0);
}

py::object jail_inside(const Numpy& np, py::handle x, py::handle bounds) {
    if (bounds.is_none()) return py::reinterpret_borrow<py::object>(x);
    return np.clip(x, column_of(bounds, 0), column_of(bounds, 1));
}

// x0 meets arrays of n coordinates (the signs, the limits): an x0 of shape
// (n, 1) would broadcast them to n x n. Shapes numpy cannot combine are left
// to the arithmetic, which raises numpy's own error.
void require_broadcast_size(const Numpy& np, py::handle x0, py::handle n) {
    py::object shape;
    try {
        shape = np.broadcast_shapes(np.shape(x0), py::make_tuple(n));
    } catch (py::error_already_set& e) {
        if (e.matches(PyExc_ValueError) || e.matches(PyExc_TypeError)) return;
        throw;
    }
    unsigned long long elements = 1;
    for (py::handle extent : shape) {
        const auto e = extent.cast<unsigned long long>();
        elements = e != 0 && elements > max_coordinates / e ? max_coordinates + 1 : elements * e;
    }
    if (elements > max_coordinates)
        (ErrorText() << "x0 of shape " << str_of(np.shape(x0)) << " would make iterates of more than "
                     << static_cast<long long>(max_coordinates) << " elements")
            .raise(PyExc_ValueError);
}

// The option `key`, or its default when the caller did not give it (a given
// None stays None).
py::object option(const py::dict& options, const char* key, py::object default_value) {
    PyObject* value = PyDict_GetItemString(options.ptr(), key);   // borrowed; never raises
    return value ? py::reinterpret_borrow<py::object>(value) : std::move(default_value);
}

struct Options {
    py::object a, c, alpha, gamma, A, maxiter;

    explicit Options(const py::dict& options)
        : a(option(options, "a", number(1.0))),
          c(option(options, "c", number(1.0))),
          alpha(option(options, "alpha", number(0.602))),
          gamma(option(options, "gamma", number(0.101))),
          A(option(options, "A", number(10LL))),
          maxiter(option(options, "maxiter", number(100LL))) {}

    void check() const {
        const py::object smallest = number(1e-08);
        for (const py::object* p : {&a, &c, &A, &alpha, &gamma})
            if (compare(*p, smallest, Py_LT))
                (ErrorText() << "Parameter is too small or is less than 0: " << str_of(*p)).raise(PyExc_ValueError);
        // A run whose iteration count can never reach maxiter would not end.
        if (is_nan(maxiter) || compare(maxiter, number(HUGE_VAL), Py_EQ))
            (ErrorText() << "maxiter must be a number the iteration count can reach, not " << str_of(maxiter))
                .raise(PyExc_ValueError);
    }
};

// tuple(args), refused beyond max_extra_arguments items: a range or an
// endless iterator would otherwise fill the memory at the first call.
py::object extra_arguments(py::handle args) {
    if (PyTuple_CheckExact(args.ptr()) && PyTuple_GET_SIZE(args.ptr()) <= max_extra_arguments)
        return py::reinterpret_borrow<py::object>(args);
    const py::object iterator = checked(PyObject_GetIter(args.ptr()));
    py::list items;
    while (PyObject* next = PyIter_Next(iterator.ptr())) {
        const py::object item = py::reinterpret_steal<py::object>(next);
        if (PyList_GET_SIZE(items.ptr()) == max_extra_arguments)
            (ErrorText() << "args holds more than " << static_cast<long long>(max_extra_arguments) << " arguments")
                .raise(PyExc_ValueError);
        items.append(item);
    }
    if (PyErr_Occurred()) throw py::error_already_set();
    return checked(PyList_AsTuple(items.ptr()));
}

py::object call_with_args(py::handle func, py::handle point, py::handle args) {
    // func(point, *args): the iterable becomes a new tuple at every call.
    const py::object extra = extra_arguments(args);
    const Py_ssize_t n = PyTuple_GET_SIZE(extra.ptr());
    py::tuple all(n + 1);
    PyTuple_SET_ITEM(all.ptr(), 0, py::reinterpret_borrow<py::object>(point).release().ptr());
    for (Py_ssize_t k = 0; k < n; ++k)
        PyTuple_SET_ITEM(all.ptr(), k + 1, py::reinterpret_borrow<py::object>(PyTuple_GET_ITEM(extra.ptr(), k)).release().ptr());
    return checked(PyObject_Call(func.ptr(), all.ptr(), nullptr));
}

py::object minimize(const py::module_& m, py::handle func, py::handle x0, py::handle args, py::handle tol,
                    py::handle bounds_in, py::handle callback, const py::dict& options_in) {
    const Options options(options_in);
    options.check();

    const Numpy np(m.attr("np"));
    const Py_ssize_t nx = static_cast<Py_ssize_t>(length(x0));
    if (nx > max_coordinates)
        (ErrorText() << "x0 has " << static_cast<long long>(nx) << " coordinates, more than the "
                     << static_cast<long long>(max_coordinates) << " a run takes")
            .raise(PyExc_ValueError);
    const py::object n = number(static_cast<long long>(nx));
    require_array_size(np, x0, max_coordinates, "x0");
    require_broadcast_size(np, x0, n);

    py::object bounds = py::none();
    if (!bounds_in.is_none()) bounds = check_bounds(np, n, bounds_in);

    // Coordinates with equal limits: their clipped points coincide, and their
    // estimate is 0 rather than a division by zero.
    py::object fixed = py::none();
    if (!bounds.is_none()) {
        py::object equal = checked(PyObject_RichCompare(column_of(bounds, 0).ptr(), column_of(bounds, 1).ptr(), Py_EQ));
        if (truth(np.any(equal))) fixed = std::move(equal);
    }

    py::list sign_values;
    sign_values.append(-1);
    sign_values.append(1);
    const py::object zero = number(0.0), one = number(1.0);

    py::object x = jail_inside(np, x0, bounds);
    for (long long k = 1;; ++k) {
        velmora::host::check_interrupts();
        const py::object kk = number(k);
        const py::object ak = true_divide(options.a, power(float_base(add(kk, options.A)), options.alpha));
        const py::object ck = true_divide(options.c, power(number(static_cast<double>(k)), options.gamma));
        const py::object delta = np.choice(sign_values, py::arg("size") = n);
        const py::object step = multiply(ck, delta);
        const py::object xp = jail_inside(np, add(x, step), bounds);
        const py::object xm = jail_inside(np, subtract(x, step), bounds);
        const py::object fp = call_with_args(func, xp, args);
        const py::object fm = call_with_args(func, xm, args);
        const py::object difference = subtract(fp, fm);
        const py::object grad = fixed.is_none()
                                    ? true_divide(difference, subtract(xp, xm))
                                    : np.where(fixed, zero, true_divide(difference, np.where(fixed, one, subtract(xp, xm))));
        x = jail_inside(np, subtract(x, multiply(ak, grad)), bounds);
        if (!callback.is_none()) checked(PyObject_CallOneArg(callback.ptr(), x.ptr()));
        if (!tol.is_none() && compare(true_divide(np.norm(grad), n), tol, Py_LT)) break;
        if (compare(kk, options.maxiter, Py_GE)) break;
    }
    return x;
}

}  // namespace

}  // namespace velmora_alg::kettrin

PYBIND11_MODULE(kettrin, m) {
    using namespace velmora_alg;
    using namespace velmora_alg::kettrin;
    m.doc() = docs::module_doc;
    m.attr("np") = py::module_::import("numpy");

    FunctionDef minimize_def = function_def(
        "kettrin_minimize", docs::kettrin_minimize_doc,
        {Parameter::required("func"), Parameter::required("x0"), Parameter::with_default("args", py::tuple()),
         Parameter::with_default("tol", py::none()), Parameter::with_default("bounds", py::none()),
         Parameter::with_default("callback", py::none())});
    minimize_def.var_keyword = "options";
    def_function(m, std::move(minimize_def), [m](BoundArguments a) {
        return minimize(m, a[0], a[1], a[2], a[3], a[4], a[5], py::reinterpret_borrow<py::dict>(a[6]));
    });
    def_function(m, function_def("_check_bounds", docs::check_bounds_doc,
                                 {Parameter::required("d"), Parameter::required("bounds")}),
                 [m](BoundArguments a) { return check_bounds(Numpy(m.attr("np")), a[0], a[1]); });
    def_function(m, function_def("_jail_inside", docs::jail_inside_doc,
                                 {Parameter::required("x"), Parameter::required("bounds")}),
                 [m](BoundArguments a) {
                     const Numpy np(m.attr("np"));
                     require_array_size(np, a[0], max_coordinates, "x");
                     require_array_size(np, a[1], 2 * max_coordinates, "bounds");
                     return jail_inside(np, a[0], a[1]);
                 });
}
