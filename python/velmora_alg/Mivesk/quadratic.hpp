// The quadratic problem model of velmora_alg.Mivesk.Mivesk: coefficients read
// from a SymPy expression or a problem dictionary, classical evaluation,
// exhaustive search, register sizing and the phase-encoding circuit.
// Coefficients stay the caller's Python objects; arithmetic on them follows
// the interpreter's rules, with plain numbers evaluated in C++.
#pragma once

#include <pybind11/pybind11.h>

#include "velmora/circuit.hpp"

namespace velmora_alg::mivesk {

namespace py = pybind11;

// The three parts of Q(x) = x^T A x + b^T x + c, as the object holds them.
struct Coefficients {
    py::object quadratic;   // A
    py::object linear;      // b
    py::object constant;    // c

    // The current attributes of a QuadraticBinary object.
    static Coefficients of(py::handle self);
    // The same, checked (the attributes may have been replaced since the
    // constructor checked them).
    static Coefficients checked_of(py::handle self);
    // ValueError "linear contains NaN or infinity" (and for quadratic),
    // "constant must be finite, got inf". A NaN constant stays: it is the
    // function that is NaN everywhere, whose search finds no minimum.
    void check() const;
    // Sets constant, then linear, then quadratic on self.
    void store(py::handle self) const;
};

// _quadratic_func_to_coeff: (A strictly upper triangular, b, c) as float64
// arrays and scalar. Powers reduce by x^k = x; a monomial of three or more
// variables, a term that is no polynomial in the symbols (sin(x), 2**x) and a
// coefficient beyond the doubles are refused with ValueError.
Coefficients coefficients_from_expression(py::handle expression);

// The constructor's reading of a SymPy expression or a problem dictionary,
// defaults filled in, lengths and numbers checked.
Coefficients coefficients_from_problem(py::handle problem);

// The largest number of variables the exhaustive search takes: 2^n tied
// assignments must fit in memory as lists.
inline constexpr size_t max_traversal_variables = 20;

// The largest variable register cir encodes.
inline constexpr size_t max_circuit_variables = 4096;

// The largest n that _bit_to_list makes a list for, and the longest sized
// argument (assignment, coefficient vector) the module walks.
inline constexpr Py_ssize_t max_assignment_length = Py_ssize_t{1} << 24;

py::object function_value(const Coefficients& q, py::handle var_array);
py::tuple traverse(const Coefficients& q);
py::list query_qnumber(const Coefficients& q);
velmora::Circuit encoding_circuit(const Coefficients& q, py::handle q_key, py::handle q_res);
py::object bit_to_list(py::handle t, py::handle n);
py::list get_index(py::handle lst, py::handle item);
py::object pre_init_select(py::handle quadratic, py::handle linear, py::handle constant);
// _value_function: Q at an assignment written variable 0 last, not converted to float.
py::object assignment_value(const Coefficients& q, py::handle var_array);

}  // namespace velmora_alg::mivesk
