// The numeric validation of the algorithm modules: one place that refuses
// what a computation cannot use, so that no module hands back NaN, an
// infinity or a placeholder as if it had succeeded. One message style:
//   ValueError    "{name} must be finite, got {value}"        a number
//   ValueError    "{name} must not be NaN"                    a number whose infinities mean something
//   ValueError    "{name} contains NaN or infinity"           an array or collection
//   ValueError    "{name} must lie in [{low}, {high}], got {value}"   a count
//   OverflowError "{cause} overflows double precision"        finite input, too large a result
// Overflow is an OverflowError, the type Python's own float arithmetic raises
// for the same cause (2.0 ** 2**31, math.exp(1000)).
#pragma once

#include <pybind11/pybind11.h>

#include <span>

namespace velmora_alg {

namespace py = pybind11;

// NaN, +inf or -inf in a real number, or in either part of a complex one
// (Python's and numpy's scalars). Anything else (an int, a string, an
// object of the caller's) is not a non-finite number and gives false.
bool is_non_finite_number(py::handle obj);

// A NaN number (real, or complex with a NaN part).
bool is_nan_number(py::handle obj);

// Refuses obj when it is a non-finite number; other objects pass unchanged,
// so the computation reports them with its own error as before.
void require_finite(py::handle obj, const char* name);

// Refuses obj when it is a NaN number (infinities and other objects pass):
// ValueError "{name} must not be NaN". For parameters where an infinity has
// a meaning of its own (a tolerance that stops at once, a comparison bound).
void require_not_nan(py::handle obj, const char* name);

// Refuses a non-finite double.
void require_finite(double value, const char* name);

// float(obj), refused when it is not finite; whatever float() raises propagates.
double finite_float(py::handle obj, const char* name);

// A rotation angle as the framework's gate factories convert it (a real
// number, TypeError otherwise), refused when it is not finite: a gate of NaN
// angle makes a state of NaN.
double finite_angle(py::handle obj, const char* name);

// Refuses values holding a non-finite element.
void require_finite_values(std::span<const double> values, const char* name);

// Whether obj holds a non-finite number, walked as require_finite_array walks it.
bool holds_non_finite(py::handle obj);

// Refuses obj when numpy.asarray(obj) holds a non-finite number: float and
// complex arrays through numpy.isfinite, object arrays element by element,
// integer and boolean arrays pass at once. An object numpy cannot convert
// passes too (its conversion, wherever the module makes it, reports it).
// Nested lists of rows of different lengths are walked element by element.
void require_finite_array(py::handle obj, const char* name);

// Refuses obj when it holds NaN, walked as require_finite_array walks it;
// infinities pass (for limits, where an infinite one leaves a side open).
// ValueError "{name} contains NaN".
void require_no_nan(py::handle obj, const char* name);

// int(obj) for an integer obj, refused unless it lies in [low, high]; a
// non-integer raises the interpreter's TypeError (operator.index).
long long count_in_range(py::handle obj, const char* name, long long low, long long high);

// Raises OverflowError "{cause} overflows double precision" unless value is
// finite: a result computed from finite input that ran past the doubles.
double require_finite_result(double value, const char* cause);

// The same for a result that is a Python object (a number or an array):
// refused when it holds a non-finite number.
void require_finite_result(py::handle value, const char* cause);

}  // namespace velmora_alg
