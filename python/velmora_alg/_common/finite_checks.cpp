/*
 * Looks for NaN and infinity in numbers, nested containers and arrays, raising ValueError for
 * inputs and OverflowError for computed results. The collection checks on Python objects share one
 * recursive walk, holds, which steps through lists and tuples, hands arrays to array_holds and
 * judges anything else as a single number. Object arrays lead from array_holds back into holds,
 * and depth counts the nesting across both. The walk lets objects that are not numbers pass, so it
 * does not replace a type check.
 */
#include "finite_checks.hpp"

#include <pybind11/numpy.h>

#include <cmath>

#include "arg_checks.hpp"
#include "convert.hpp"
#include "error_text.hpp"
#include "python_ops.hpp"

namespace velmora_alg {

namespace {

bool finite_complex(Py_complex z) { return std::isfinite(z.real) && std::isfinite(z.imag); }

bool is_instance_of(py::handle obj, const char* module, const char* type) {
    const py::object cls = py::module_::import(module).attr(type);
    const int answer = PyObject_IsInstance(obj.ptr(), cls.ptr());
    if (answer < 0) throw py::error_already_set();
    return answer == 1;
}

// A conversion of a number of the caller's that raises: not a non-finite
// number; the computation that uses it reports it.
bool conversion_failed() {
    // A failed conversion returns -1.0, which looks finite, so callers ask here before judging the
    // value. Clearing the error keeps it from surfacing in a later, unrelated Python call.
    if (!PyErr_Occurred()) return false;
    PyErr_Clear();
    return true;
}

[[noreturn]] void refuse_collection(const char* name) {
    (ErrorText() << name << " contains NaN or infinity").raise(PyExc_ValueError);
}

// What a walk looks for: any non-finite number, or NaN alone.
enum class Refused { non_finite, nan };

// A leaf or a nest of lists, tuples and arrays holding a refused number.
bool holds(py::handle obj, Refused what, int depth);

// In nan mode infinity is accepted; the other mode refuses both.
bool refused(double value, Refused what) { return what == Refused::nan ? std::isnan(value) : !std::isfinite(value); }

// The common case, read in place: an array of doubles in C order. The loops
// that check their iterate every step (the perturbation minimisers) spend
// no more than a pass over it.
bool contiguous_doubles_hold(const py::array& array, Refused what) {
    const auto* values = static_cast<const double*>(array.data());
    for (py::ssize_t i = 0; i < array.size(); ++i)
        if (refused(values[i], what)) return true;
    return false;
}

// A plain ndarray (not a masked array or other subclass, whose own rules say
// which entries count) of native doubles in C order.
bool plain_contiguous_doubles(const py::array& array) {
    // The dtype is compared by identity with NumPy's own double descriptor, so a byte-swapped
    // array fails the test and takes the slower NumPy path instead of being misread.
    return Py_TYPE(array.ptr()) == py::detail::npy_api::get().PyArray_Type_ &&
           (array.flags() & py::array::c_style) && array.dtype().is(py::dtype::of<double>());
}

bool array_holds(py::handle handle, Refused what, int depth) {
    const auto array = py::reinterpret_borrow<py::array>(handle);
    if (plain_contiguous_doubles(array)) return contiguous_doubles_hold(array, what);
    const py::module_ np = py::module_::import("numpy");
    const char kind = py::cast<char>(array.attr("dtype").attr("kind"));
    if (kind == 'f' || kind == 'c')
        return truth(np.attr("any")(what == Refused::nan ? np.attr("isnan")(array)
                                                          : np.attr("logical_not")(np.attr("isfinite")(array))));
    // Integer, boolean and text arrays cannot hold NaN or infinity. Object arrays can hold
    // anything, including further lists, so their elements go back through holds.
    if (kind != 'O') return false;
    for (py::handle element : array.attr("flat"))
        if (holds(element, what, depth + 1)) return true;
    return false;
}

bool holds(py::handle obj, Refused what, int depth) {
    constexpr int max_depth = 64;   // numpy's own dimension limit
    // A list that contains itself stops here instead of recursing without end. Whatever lies below
    // level 64 is reported as holding nothing refused.
    if (depth > max_depth) return false;
    if (PyList_Check(obj.ptr()) || PyTuple_Check(obj.ptr())) {
        const py::object items = checked(PySequence_Fast(obj.ptr(), "a list or tuple"));
        // The size is read again on every pass, because checking an element can run Python code
        // that shortens the list.
        for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(items.ptr()); ++i)
            if (holds(PySequence_Fast_GET_ITEM(items.ptr(), i), what, depth + 1)) return true;
        return false;
    }
    if (py::isinstance<py::array>(obj)) return array_holds(obj, what, depth);
    return what == Refused::nan ? is_nan_number(obj) : is_non_finite_number(obj);
}

}  // namespace

bool is_non_finite_number(py::handle obj) {
    PyObject* p = obj.ptr();
    // Python ints are finite at any size. Answering here avoids a conversion to double, which
    // would fail for 10**400.
    if (PyLong_Check(p)) return false;
    if (PyFloat_Check(p)) return !std::isfinite(PyFloat_AS_DOUBLE(p));
    if (PyComplex_Check(p)) return !finite_complex(PyComplex_AsCComplex(p));
    // Other number types, which are not subclasses of int, float or complex, are converted first.
    // One whose conversion raises is reported as not non-finite.
    if (is_real_number(obj)) {
        const double value = PyFloat_AsDouble(p);
        return !conversion_failed() && !std::isfinite(value);
    }
    if (is_instance_of(obj, "numbers", "Complex")) {
        const Py_complex value = PyComplex_AsCComplex(p);
        return !conversion_failed() && !finite_complex(value);
    }
    return false;
}

bool holds_non_finite(py::handle obj) { return holds(obj, Refused::non_finite, 0); }

// The first test lets only non-finite numbers reach is_nan, so strings and other objects answer
// false.
bool is_nan_number(py::handle obj) { return is_non_finite_number(obj) && is_nan(obj); }

void require_finite(py::handle obj, const char* name) {
    if (is_non_finite_number(obj))
        (ErrorText() << name << " must be finite, got " << str_of(obj)).raise(PyExc_ValueError);
}

void require_not_nan(py::handle obj, const char* name) {
    if (is_nan_number(obj)) (ErrorText() << name << " must not be NaN").raise(PyExc_ValueError);
}

void require_finite(double value, const char* name) {
    if (!std::isfinite(value)) require_finite(py::float_(value), name);
}

double finite_float(py::handle obj, const char* name) {
    const double value = to_double(obj);
    if (!std::isfinite(value)) {
        // An object that is itself NaN or infinite gets the short message. One that only becomes
        // non-finite as a double gets the longer text, showing both forms.
        if (is_non_finite_number(obj)) require_finite(obj, name);
        (ErrorText() << name << " must be finite, got " << str_of(obj) << " (" << str_of(py::float_(value))
                     << " as a float)")
            .raise(PyExc_ValueError);
    }
    return value;
}

double finite_angle(py::handle obj, const char* name) {
    const double angle = velmora::bind::to_angle(obj);
    // A non-finite argument raises ValueError here. If the argument is finite and only the
    // resulting angle is not, the next line raises OverflowError instead.
    if (!std::isfinite(angle)) require_finite(obj, name);
    return require_finite_result(angle, name);
}

void require_finite_values(std::span<const double> values, const char* name) {
    for (double v : values)
        if (!std::isfinite(v)) refuse_collection(name);
}

void require_finite_array(py::handle obj, const char* name) {
    if (holds_non_finite(obj)) refuse_collection(name);
}

void require_no_nan(py::handle obj, const char* name) {
    if (holds(obj, Refused::nan, 0)) (ErrorText() << name << " contains NaN").raise(PyExc_ValueError);
}

long long count_in_range(py::handle obj, const char* name, long long low, long long high) {
    // PyNumber_Index refuses floats, so 3.0 raises TypeError, while True counts as 1.
    const py::object index = checked(PyNumber_Index(obj.ptr()));
    int overflow = 0;
    const long long value = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
    if (value == -1 && PyErr_Occurred()) throw py::error_already_set();
    // Both bounds are included. An integer too large for long long sets overflow without an error,
    // so 10**30 gets the same range message, with its digits in full.
    if (overflow != 0 || value < low || value > high)
        (ErrorText() << name << " must lie in [" << low << ", " << high << "], got " << str_of(index))
            .raise(PyExc_ValueError);
    return value;
}

// Returns the value unchanged when it is finite, so the check can wrap a result directly in a
// return statement.
double require_finite_result(double value, const char* cause) {
    if (!std::isfinite(value)) (ErrorText() << cause << " overflows double precision").raise(PyExc_OverflowError);
    return value;
}

void require_finite_result(py::handle value, const char* cause) {
    if (holds_non_finite(value)) (ErrorText() << cause << " overflows double precision").raise(PyExc_OverflowError);
}

}  // namespace velmora_alg
