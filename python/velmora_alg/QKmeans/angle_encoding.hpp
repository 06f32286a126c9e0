// The angle encoding of a value pair (s, t): polar angle ((t + 1) * pi) / 2,
// phase angle ((s + 1) * pi) / 2, computed as the interpreter computes them
// from the caller's values (any numbers, numpy scalars included), then taken
// as the framework's U3 takes an angle.
#pragma once

#include <pybind11/pybind11.h>

#include <vector>

#include "swap_test.hpp"

namespace velmora_alg::selvaro {

namespace py = pybind11;

// One angle: a double already (plain floats and ints), or the Python object
// that the arithmetic gave, converted only when a gate takes it.
class Angle {
public:
    explicit Angle(double value) : value_(value) {}
    explicit Angle(py::object value) : value_(0.0), object_(std::move(value)) {}

    // The angle as U3 takes it: TypeError for one that is not a real number.
    double radians() const;

private:
    double value_;
    py::object object_;
};

class AngleEncoder {
public:
    // pi: the module's constant (numpy's pi).
    explicit AngleEncoder(py::object pi);

    // ((v + 1) * pi) / 2. Errors of the arithmetic (a string, None) propagate.
    Angle angle(py::handle v) const;

    // The state of a point whose entries 0 and 1 are s and t.
    // Arithmetic on s, then on t; then t's angle taken first, as U3(q, theta, phi) takes them.
    QubitState state(py::handle s, py::handle t) const {
        const Angle phi = angle(s);
        const Angle theta = angle(t);
        const double theta_radians = theta.radians();
        return encoded_state(theta_radians, phi.radians());
    }

    // The states of the first two entries of every row of `rows` (a
    // two-dimensional array or any iterable of indexable rows), in row order.
    // Rows are read as `row[0]`, `row[1]`; a float64 array directly.
    std::vector<QubitState> row_states(py::handle rows) const;

    // The states of rows 0 .. count-1 of `rows` (read as rows[i][0], rows[i][1]).
    std::vector<QubitState> leading_row_states(py::handle rows, std::size_t count) const;

private:
    double fast_angle(double v) const { return ((v + 1.0) * pi_value_) / 2.0; }
    bool is_plain_float(py::handle v) const;

    py::object pi_;
    bool pi_is_float_;
    double pi_value_;
    py::object float64_type_;
};

}  // namespace velmora_alg::selvaro
