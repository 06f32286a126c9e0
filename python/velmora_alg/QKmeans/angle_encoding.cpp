/*
 * Turns the first two entries of each row into a single-qubit state, with the polar angle from
 * entry 1 and the phase from entry 0. A native float64 table is read straight from its buffer and
 * computed in doubles; other input goes through Python indexing and, entry by entry, through
 * angle(), which falls back to Python arithmetic for values that are not plain numbers. Such
 * results stay Python objects until radians() converts them. The code calls into Python, so the
 * caller must hold the GIL.
 */
#include "angle_encoding.hpp"

#include <pybind11/numpy.h>

#include <cstdint>

#include "convert.hpp"
#include "python_ops.hpp"

namespace velmora_alg::selvaro {

namespace {

// A native-order float64 ndarray (not a subclass such as numpy.matrix, whose
// rows index differently) of two dimensions with at least `min_rows` rows
// and two columns: its entries can be read directly.
bool is_plain_float64_table(py::handle obj, py::ssize_t min_rows) {
    if (!py::isinstance<py::array>(obj)) return false;
    const py::module_ numpy = py::module_::import("numpy");
    if (!py::type::handle_of(obj).is(numpy.attr("ndarray"))) return false;
    const auto array = py::reinterpret_borrow<py::array>(obj);
    const py::dtype dtype = array.dtype();
    // Kind and size alone would also accept a byte-swapped float64 array, whose bytes at() would
    // misread.
    if (dtype.kind() != 'f' || dtype.itemsize() != 8 || !dtype.attr("isnative").cast<bool>()) return false;
    // A table with too few rows or columns is left to the indexing route, where item() reports the
    // missing entry.
    return array.ndim() == 2 && array.shape(0) >= min_rows && array.shape(1) >= 2;
}

// Entries (r, 0) and (r, 1) of a table that passed is_plain_float64_table.
struct Float64Table {
    explicit Float64Table(py::handle obj) : array(py::reinterpret_borrow<py::array>(obj)) {
        base = static_cast<const char*>(array.data());
        row_stride = array.strides(0);
        column_stride = array.strides(1);
    }
    double at(py::ssize_t r, py::ssize_t c) const {
        // Strides count bytes and may be negative, as in a reversed view, hence the char pointer.
        // In a C-ordered table of three columns they are 24 and 8, so entry (2, 1) lies at byte
        // 56.
        return *reinterpret_cast<const double*>(base + r * row_stride + c * column_stride);
    }

    // Holds a reference to the array, which keeps the memory behind base alive.
    py::array array;
    const char* base;
    py::ssize_t row_stride;
    py::ssize_t column_stride;
};

}  // namespace

double Angle::radians() const { return object_ ? velmora::bind::to_angle(object_) : value_; }

AngleEncoder::AngleEncoder(py::object pi)
    : pi_(std::move(pi)), pi_is_float_(PyFloat_CheckExact(pi_.ptr())), pi_value_(0.0) {
    if (pi_is_float_) pi_value_ = PyFloat_AS_DOUBLE(pi_.ptr());
    float64_type_ = py::module_::import("numpy").attr("float64");
}

bool AngleEncoder::is_plain_float(py::handle v) const {
    // numpy.float64 derives from float, so its value can be read the same way; other subclasses
    // may redefine the operators and take the Python route.
    return PyFloat_CheckExact(v.ptr()) || py::type::handle_of(v).is(float64_type_);
}

Angle AngleEncoder::angle(py::handle v) const {
    if (pi_is_float_) {
        // float + 1, * float, / 2: the same double operations the interpreter does.
        if (is_plain_float(v)) return Angle(fast_angle(PyFloat_AS_DOUBLE(v.ptr())));
        if (PyLong_CheckExact(v.ptr())) {
            // Exact below 2^53, where int + 1 then its conversion to float round nothing.
            int overflow = 0;
            const long long n = PyLong_AsLongLongAndOverflow(v.ptr(), &overflow);
            // A larger int, such as 2**60, falls through to the Python arithmetic below.
            if (overflow == 0 && n > -(1LL << 53) && n < (1LL << 53)) return Angle(fast_angle(static_cast<double>(n)));
            if (overflow == 0 && n == -1 && PyErr_Occurred()) throw py::error_already_set();
        }
    }
    // A complex entry passes these three steps and is refused only later, in radians().
    const py::object one = py::int_(1), two = py::int_(2);
    const py::object sum = checked(PyNumber_Add(v.ptr(), one.ptr()));
    const py::object product = checked(PyNumber_Multiply(sum.ptr(), pi_.ptr()));
    return Angle(checked(PyNumber_TrueDivide(product.ptr(), two.ptr())));
}

std::vector<QubitState> AngleEncoder::row_states(py::handle rows) const {
    std::vector<QubitState> states;
    if (is_plain_float64_table(rows, 0)) {
        const Float64Table table(rows);
        const py::ssize_t n = table.array.shape(0);
        states.reserve(static_cast<std::size_t>(n));
        for (py::ssize_t r = 0; r < n; ++r)
            states.push_back(encoded_state(fast_angle(table.at(r, 1)), fast_angle(table.at(r, 0))));
        return states;
    }
    const py::object iterator = checked(PyObject_GetIter(rows.ptr()));
    while (PyObject* next = PyIter_Next(iterator.ptr())) {
        const py::object row = py::reinterpret_steal<py::object>(next);
        const py::object s = item(row, 0), t = item(row, 1);
        states.push_back(state(s, t));
    }
    // PyIter_Next returns null both at the end and on an error, so only this check tells a
    // finished iteration from a failed one.
    if (PyErr_Occurred()) throw py::error_already_set();
    return states;
}

std::vector<QubitState> AngleEncoder::leading_row_states(py::handle rows, std::size_t count) const {
    std::vector<QubitState> states;
    if (is_plain_float64_table(rows, static_cast<py::ssize_t>(count))) {
        const Float64Table table(rows);
        states.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const auto r = static_cast<py::ssize_t>(i);
            states.push_back(encoded_state(fast_angle(table.at(r, 1)), fast_angle(table.at(r, 0))));
        }
        return states;
    }
    // Rows are fetched by index, so those from count onwards are not touched.
    for (std::size_t i = 0; i < count; ++i) {
        const py::object row = item(rows, static_cast<Py_ssize_t>(i));
        const py::object s = item(row, 0), t = item(row, 1);
        states.push_back(state(s, t));
    }
    return states;
}

}  // namespace velmora_alg::selvaro
