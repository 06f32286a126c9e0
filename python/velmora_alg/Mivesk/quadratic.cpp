/*
 * Turns a problem into the coefficients A, b and c, then evaluates, minimises, sizes or encodes
 * Q(x) = x^T A x + b^T x + c from them. The exhaustive search first tries to copy the coefficients
 * into doubles and run without the interpreter lock; coefficients that are not plain numbers go
 * through function_value and Python arithmetic instead. Both routes add the terms in the same
 * order. Bit order matters throughout: the search puts variable 0 in the highest bit of its
 * counter, while assignment_value takes variable 0 last. The circuit writes Q into phases of the
 * result register, then undoes a Fourier transform.
 */
#include "quadratic.hpp"

#include <pybind11/numpy.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "convert.hpp"
#include "error_text.hpp"
#include "finite_checks.hpp"
#include "host/interrupts.hpp"
#include "host/without_gil.hpp"
#include "python_ops.hpp"
#include "qubit_register.hpp"
#include "register_overlap.hpp"
#include "toolkit.hpp"

namespace velmora_alg::mivesk {

namespace {

py::module_ numpy() { return py::module_::import("numpy"); }

py::object zero() { return py::int_(0); }

// obj[key] for a string key, through the object's own item lookup.
py::object item_of(py::handle obj, const char* key) {
    const py::str k(key);
    return checked(PyObject_GetItem(obj.ptr(), k.ptr()));
}

// Refuses a sized argument longer than any problem this module evaluates,
// before numpy or a loop walks it. Objects without a length pass.
void refuse_huge(py::handle obj, const char* what) {
    const Py_ssize_t n = PyObject_Length(obj.ptr());
    if (n < 0) {
        // An object without a length leaves a TypeError pending, which would surface in a later,
        // unrelated Python call unless cleared here.
        PyErr_Clear();
        return;
    }
    if (n > max_assignment_length)
        (ErrorText() << what << " has " << static_cast<long long>(n) << " elements, more than "
                     << static_cast<long long>(max_assignment_length))
            .raise(PyExc_ValueError);
}

py::list int_zeros(size_t n) {
    py::list out(n);
    // PyList_SET_ITEM steals the reference, so each int is released into its slot; the new list's
    // slots hold null until then.
    for (size_t k = 0; k < n; ++k) PyList_SET_ITEM(out.ptr(), k, py::int_(0).release().ptr());
    return out;
}

// ---- plain numbers, evaluated in C++ ------------------------------------

// Integers this small add and multiply exactly in doubles, as int64 and the
// interpreter's ints do, for every sum the search forms.
constexpr double plain_int_limit = 1099511627776.0;   // 2^40

PyTypeObject* float64_type() {
    // The pointer is borrowed: numpy itself keeps the type alive, so holding it in a static past
    // the temporary handle is fine. It is looked up once, on the first call.
    static PyTypeObject* type = reinterpret_cast<PyTypeObject*>(numpy().attr("float64").ptr());
    return type;
}

// Only exact float, numpy float64 and exact int pass. A bool, a float subclass or any other number
// type gives nullopt, because its own operators might compute something different from double
// arithmetic.
std::optional<double> plain_number(py::handle obj) {
    PyObject* p = obj.ptr();
    if (PyFloat_CheckExact(p) || Py_TYPE(p) == float64_type()) return PyFloat_AS_DOUBLE(p);
    if (PyLong_CheckExact(p)) {
        int overflow = 0;
        const long long v = PyLong_AsLongLongAndOverflow(p, &overflow);
        // An int beyond 64 bits sets overflow without raising. It is not an error for the caller,
        // just a value that must stay with the interpreter's arithmetic.
        if (overflow || (v == -1 && PyErr_Occurred())) {
            PyErr_Clear();
            return std::nullopt;
        }
        // With at most 20 variables, Q sums at most 400 + 20 + 1 = 421 terms. At 2^40 each that
        // stays below 2^49, well inside the 2^53 up to which doubles hold every integer.
        if (std::fabs(static_cast<double>(v)) > plain_int_limit) return std::nullopt;
        return static_cast<double>(v);
    }
    return std::nullopt;
}

// A float64 or integer array of the given shape, read as doubles.
bool read_plain_array(py::handle obj, std::vector<py::ssize_t> shape, std::vector<double>& out) {
    // A false return is not an error, it only means the caller should try another reading. The
    // vector may already hold some elements by then, so callers clear it before reusing it.
    if (!py::isinstance<py::array>(obj)) return false;
    const auto arr = py::reinterpret_borrow<py::array>(obj);
    if (arr.ndim() != static_cast<py::ssize_t>(shape.size())) return false;
    for (size_t d = 0; d < shape.size(); ++d)
        if (arr.shape(d) != shape[d]) return false;
    const char kind = arr.dtype().kind();
    // Only 8-byte floats qualify; a float32 array keeps its own precision rules and is left to
    // numpy.
    if (kind == 'f' && arr.dtype().itemsize() == 8) {
        // The c_style flag yields a contiguous row-major copy or view, so a transposed or strided
        // matrix still comes out in the i * n + j layout that plain_value indexes.
        const auto a = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(obj);
        if (!a) return false;
        out.assign(a.data(), a.data() + a.size());
        return true;
    }
    if ((kind == 'i' && arr.dtype().itemsize() == 8) || (kind == 'i' && arr.dtype().itemsize() == 4)) {
        const auto a = py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>::ensure(obj);
        if (!a) return false;
        out.clear();
        for (py::ssize_t k = 0; k < a.size(); ++k) {
            const double v = static_cast<double>(a.data()[k]);
            if (std::fabs(v) > plain_int_limit) return false;
            out.push_back(v);
        }
        return true;
    }
    return false;
}

// Appends to out rather than replacing it, which lets plain_problem call it once per row and build
// the row-major matrix by concatenation.
bool read_plain_list(py::handle obj, size_t n, std::vector<double>& out) {
    // Exact types only, since a subclass could override item access or multiplication. A range is
    // accepted because its items are plain ints.
    if (!PyList_CheckExact(obj.ptr()) && !PyTuple_CheckExact(obj.ptr()) && !PyRange_Check(obj.ptr())) return false;
    const py::sequence seq = py::reinterpret_borrow<py::sequence>(obj);
    if (seq.size() != n) return false;
    for (size_t k = 0; k < n; ++k) {
        const py::object x = seq[k];
        const auto v = plain_number(x);
        if (!v) return false;
        out.push_back(*v);
    }
    return true;
}

// Owns copies of the numbers, so plain_value can run on it without touching Python objects. The
// finite flag covers a and b only and selects between the two summation paths there.
struct PlainProblem {
    size_t n = 0;
    std::vector<double> a, b;   // a row-major n x n
    double c = 0.0;
    bool finite = true;
};

// The coefficients as doubles when every one is a plain number and A is
// exactly n x n, n = len(b); nullopt otherwise (the search then takes the
// interpreter's arithmetic).
std::optional<PlainProblem> plain_problem(const Coefficients& q, size_t n) {
    PlainProblem p;
    p.n = n;
    const auto c = plain_number(q.constant);
    if (!c) return std::nullopt;
    p.c = *c;
    const py::ssize_t sn = static_cast<py::ssize_t>(n);
    if (!read_plain_array(q.linear, {sn}, p.b)) {
        // A rejected array may have left part of its values behind, and read_plain_list appends,
        // so the vector has to start empty. The same holds for the matrix below.
        p.b.clear();
        if (!read_plain_list(q.linear, n, p.b)) return std::nullopt;
    }
    if (!read_plain_array(q.quadratic, {sn, sn}, p.a)) {
        p.a.clear();
        if (!PyList_CheckExact(q.quadratic.ptr()) && !PyTuple_CheckExact(q.quadratic.ptr())) return std::nullopt;
        const py::sequence rows = py::reinterpret_borrow<py::sequence>(q.quadratic);
        if (rows.size() != n) return std::nullopt;
        for (size_t i = 0; i < n; ++i) {
            const py::object row = rows[i];
            if (!read_plain_list(row, n, p.a)) return std::nullopt;
        }
    }
    // The constant is left out on purpose of this test: it is added once at the end of
    // plain_value, never multiplied by a variable, so skipping zero products cannot hide it.
    for (double v : p.a) p.finite = p.finite && std::isfinite(v);
    for (double v : p.b) p.finite = p.finite && std::isfinite(v);
    return p;
}

// Q at the assignment whose variable k is bit (n-1-k) of `counter`, summed in
// the order function_value sums: the linear part, then the quadratic part
// row by row, then (c + linear) + quadratic. Products with a zero variable
// are +-0 for finite coefficients and change no sum, so they are skipped.
double plain_value(const PlainProblem& p, std::uint64_t counter, std::vector<size_t>& set) {
    const size_t n = p.n;
    double lin = 0.0, quad = 0.0;
    if (p.finite) {
        // With n = 3 and counter = 6 (binary 110), set becomes {0, 1}; lin is b[0] + b[1] and quad
        // is a[0] + a[1] + a[3] + a[4], both triangles and the diagonal included.
        set.clear();
        for (size_t k = 0; k < n; ++k)
            if ((counter >> (n - 1 - k)) & 1) set.push_back(k);
        for (size_t k : set) lin += p.b[k];
        for (size_t i : set)
            for (size_t j : set) quad += p.a[i * n + j];
    } else {
        // Zero times infinity is NaN, so with a non-finite coefficient every product has to be
        // formed, even those with a zero variable, to agree with function_value.
        for (size_t k = 0; k < n; ++k) lin += p.b[k] * static_cast<double>((counter >> (n - 1 - k)) & 1);
        for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j < n; ++j)
                quad += p.a[i * n + j] * static_cast<double>((counter >> (n - 1 - i)) & 1) *
                        static_cast<double>((counter >> (n - 1 - j)) & 1);
    }
    return (p.c + lin) + quad;
}

// The Python form of a counter, variable 0 first: counter 3 with n = 3 gives [0, 1, 1]. Counting
// upwards therefore lists assignments in lexicographic order.
py::list assignment_list(std::uint64_t counter, size_t n) {
    py::list out(n);
    for (size_t k = 0; k < n; ++k)
        PyList_SET_ITEM(out.ptr(), k, py::int_((counter >> (n - 1 - k)) & 1).release().ptr());
    return out;
}

// ---- the phase-encoding circuit -------------------------------------------

// (factor * 2^k) as the interpreter's float times int gives it.
double phase_unit(double factor, size_t k) {
    // 2^1023 is the largest power of two a double holds. ldexp would return infinity from 1024 on,
    // whereas Python's conversion raises OverflowError, so that error is raised by hand.
    if (k >= 1024) {
        PyErr_SetString(PyExc_OverflowError, "int too large to convert to float");
        throw py::error_already_set();
    }
    return factor * std::ldexp(1.0, static_cast<int>(k));
}

// unit * coefficient, converted to a gate angle as U1 converts it.
double angle_of(double unit, py::handle coefficient) {
    // Shortcut for exact floats; any other coefficient is multiplied by Python's rules first and
    // only the product is converted to an angle.
    if (PyFloat_CheckExact(coefficient.ptr())) return unit * PyFloat_AS_DOUBLE(coefficient.ptr());
    const py::object product = multiply(py::float_(unit), coefficient);
    return velmora::bind::to_angle(product);
}

// NaN counts as nonzero here, so a NaN coefficient is not silently dropped from the circuit.
bool nonzero(py::handle value) {
    if (PyFloat_CheckExact(value.ptr())) return PyFloat_AS_DOUBLE(value.ptr()) != 0.0;
    return compare(value, zero(), Py_NE);
}

// The qubit indices of the variable register, converted when first used.
class VariableQubits {
public:
    explicit VariableQubits(py::handle q_key) : q_key_(py::reinterpret_borrow<py::object>(q_key)) {}
    velmora::Qubit operator[](size_t i) {
        // The cache grows to the highest index asked for. encoding_circuit's pair loop asks for
        // the same qubit many times, and each entry is converted only on the first request.
        if (cache_.size() <= i) cache_.resize(i + 1);
        if (!cache_[i]) cache_[i] = velmora::bind::to_qubit(item(q_key_, static_cast<Py_ssize_t>(i)));
        return *cache_[i];
    }

private:
    py::object q_key_;
    std::vector<std::optional<velmora::Qubit>> cache_;
};

// Adds coefficient times 2^k times factor as a phase on result qubit k. No controls serve the
// constant, one a linear term and two a pair term, so the phase is applied only where all
// variables of the term are 1.
void append_phases(velmora::Circuit& circuit, const QubitRegister& res, double factor, py::handle coefficient,
                   std::span<const velmora::Qubit> controls) {
    for (size_t k = 0; k < res.size(); ++k) {
        const double angle = angle_of(phase_unit(factor, k), coefficient);
        const velmora::Qubit target = res.qubit(k);
        velmora::Gate gate(velmora::GateKind::U1, std::span(&target, 1), std::span(&angle, 1));
        if (controls.empty())
            circuit.append(std::move(gate));
        else
            circuit.append(gate.controlled(controls));
    }
}

}  // namespace

Coefficients Coefficients::of(py::handle self) {
    return {self.attr("quadratic"), self.attr("linear"), self.attr("constant")};
}

Coefficients Coefficients::checked_of(py::handle self) {
    Coefficients q = of(self);
    q.check();
    return q;
}

void Coefficients::check() const {
    // The vector is tested before the matrix, so when both hold bad entries the error names
    // linear.
    require_finite_array(linear, "linear");
    require_finite_array(quadratic, "quadratic");
    if (!is_nan_number(constant)) require_finite(constant, "constant");
}

void Coefficients::store(py::handle self) const {
    py::setattr(self, "constant", constant);
    py::setattr(self, "linear", linear);
    py::setattr(self, "quadratic", quadratic);
}

Coefficients coefficients_from_expression(py::handle expression) {
    const py::module_ sp = py::module_::import("sympy");
    const py::object symbols = expression.attr("free_symbols");
    // An expression without symbols has no generators, and Poly would fail with an error of its
    // own, so it is refused first.
    if (length(symbols) == 0)
        (ErrorText() << "无法从给定函数创建多项式：函数中没有变量。").raise(PyExc_ValueError);
    // For 2*x0**2 + 3*x0*x1 - 5 the monomials are (2,0), (1,1) and (0,0) with coefficients 2, 3
    // and -5, which end up as b[0] = 2, A[0][1] = 3 and constant = -5.
    const py::object poly = sp.attr("Poly")(expression);
    const py::list monoms(poly.attr("monoms")());
    const py::list coeffs(poly.attr("coeffs")());
    const py::tuple gens(poly.attr("gens"));
    // Poly takes any other term (sin(x), 2**x, sqrt(x)) as one more
    // generator: it would become a binary variable of its own.
    for (const py::handle gen : gens)
        if (!truth(gen.attr("is_Symbol")))
            (ErrorText() << "the term " << py::str(gen) << " is not a polynomial in the symbols of "
                         << py::str(expression))
                .raise(PyExc_ValueError);
    const size_t n = gens.size();
    // Comes before the allocation below: 4096 variables already need 4096 * 4096 * 8 bytes, or 128
    // MiB, for the matrix.
    if (n > 4096) throw py::value_error("a quadratic function of more than 4096 variables is not supported");
    py::array_t<double> quadratic({static_cast<py::ssize_t>(n), static_cast<py::ssize_t>(n)});
    py::array_t<double> linear(static_cast<py::ssize_t>(n));
    // A freshly made array_t holds uninitialised memory, and the loop below only adds to entries,
    // so both arrays must be zeroed.
    std::fill(quadratic.mutable_data(), quadratic.mutable_data() + n * n, 0.0);
    std::fill(linear.mutable_data(), linear.mutable_data() + n, 0.0);
    double constant = 0.0;
    double* a = quadratic.mutable_data();
    double* b = linear.mutable_data();
    for (size_t t = 0; t < monoms.size(); ++t) {
        const py::tuple unit(monoms[t]);
        std::vector<size_t> present;   // the variables of the monomial; x^k = x for binary x
        for (size_t k = 0; k < unit.size(); ++k)
            if (compare(unit[k], zero(), Py_GT)) present.push_back(k);
        // Different monomials can reduce to the same entry, as x0 and x0**2 both do, hence the
        // additions. The indices in present ascend, which keeps every pair above the diagonal.
        const double coefficient = finite_float(coeffs[t], "a coefficient");
        if (present.empty())
            constant += coefficient;
        else if (present.size() == 1)
            b[present[0]] += coefficient;
        else if (present.size() == 2)
            a[present[0] * n + present[1]] += coefficient;
        else
            (ErrorText() << "a quadratic function has no monomial of three or more variables, got exponents "
                         << py::str(unit) << " over " << py::str(gens))
                .raise(PyExc_ValueError);
    }
    return {std::move(quadratic), std::move(linear), numpy().attr("float64")(constant)};
}

Coefficients coefficients_from_problem(py::handle problem) {
    const py::module_ sp = py::module_::import("sympy");
    Coefficients q;
    if (py::isinstance(problem, sp.attr("Basic"))) {
        q = coefficients_from_expression(problem);
    } else if (PyDict_Check(problem.ptr())) {
        // All three keys are looked up, so leaving one out fails; a part is omitted by giving None
        // as its value.
        q.quadratic = item_of(problem, "quadratic");
        q.linear = item_of(problem, "linear");
        q.constant = item_of(problem, "constant");
    } else {
        throw py::value_error("Input error.");
    }
    // None for A or b is filled with integer zeros sized from the other part. Only the outer
    // lengths are compared here, the rows of A are not measured.
    const bool no_quadratic = q.quadratic.is_none(), no_linear = q.linear.is_none();
    if (!no_quadratic && !no_linear) {
        if (length(q.quadratic) != length(q.linear))
            throw py::value_error("Quadratic size should be eqaul to linear size");
    } else if (no_quadratic && !no_linear) {
        const size_t n = length(q.linear);
        if (n > 4096) throw py::value_error("a quadratic function of more than 4096 variables is not supported");
        py::list rows(n);
        for (size_t k = 0; k < n; ++k) PyList_SET_ITEM(rows.ptr(), k, int_zeros(n).release().ptr());
        q.quadratic = rows;
    } else if (!no_quadratic && no_linear) {
        const size_t n = length(q.quadratic);
        if (n > max_assignment_length) throw py::value_error("too many variables");
        q.linear = int_zeros(n);
    } else {
        // With both parts None the problem gets a single variable with zero coefficients, so the
        // search reports [0] and [1] tied at the constant.
        q.linear = int_zeros(1);
        py::list rows;
        rows.append(int_zeros(1));
        q.quadratic = rows;
    }
    q.check();
    return q;
}

// The slow but general evaluation: the linear part is an elementwise numpy product summed by
// Python's sum, the quadratic part a double accumulated over all n * n entries, n being the length
// of var_array.
py::object function_value(const Coefficients& q, py::handle var_array) {
    refuse_huge(var_array, "var_array");
    refuse_huge(q.linear, "linear");
    // Converting the assignment makes the product elementwise even when q.linear is a plain list,
    // which could not be multiplied by another list.
    const py::object values = numpy().attr("array")(var_array);
    const py::object linear_part = builtin_sum(multiply(q.linear, values));
    const size_t n = length(var_array);
    double quadratic_part = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const py::object row = item(q.quadratic, static_cast<Py_ssize_t>(i));
        const py::object xi = item(var_array, static_cast<Py_ssize_t>(i));
        for (size_t j = 0; j < n; ++j) {
            const py::object xj = item(var_array, static_cast<Py_ssize_t>(j));
            quadratic_part += to_double(multiply(multiply(item(row, static_cast<Py_ssize_t>(j)), xi), xj));
        }
    }
    return py::float_(to_double(add(add(q.constant, linear_part), py::float_(quadratic_part))));
}

namespace {

// A minimum found at some assignment is a finite number: finite coefficients
// whose sum left the doubles are refused. No assignment at all (a NaN
// constant) gives ([], inf).
py::tuple traversal_result(const py::list& min_index, double min_value) {
    if (!min_index.empty()) require_finite_result(min_value, "the function's value");
    return py::make_tuple(min_index, py::float_(min_value));
}

}  // namespace

// Tries all 2^n assignments and returns every one that reaches the minimum. For Q = x0*x1 the
// counters 0, 1 and 2 tie at 0, giving ([[0, 0], [0, 1], [1, 0]], 0.0).
py::tuple traverse(const Coefficients& q) {
    const size_t n = length(q.linear);
    if (n > max_traversal_variables)
        (ErrorText() << "miveskbytraversal searches at most " << static_cast<long long>(max_traversal_variables)
                     << " variables (2^n assignments), got " << static_cast<long long>(n))
            .raise(PyExc_ValueError);
    const std::uint64_t count = std::uint64_t{1} << n;
    // Infinity as the start means a value of +inf ties and is listed until something smaller
    // appears, so an overflowed result reaches the check in traversal_result. NaN fails both
    // comparisons and is never listed.
    double min_value = INFINITY;
    py::list min_index;
    if (const auto plain = plain_problem(q, n)) {
        // Ties are kept as counters because no Python object may be created while the interpreter
        // lock is released; they become lists after the loop.
        std::vector<std::uint64_t> best;
        std::vector<size_t> set;
        velmora::host::without_gil([&] {   // the doubles are ours
            velmora::CancellationPoint cancellation;
            for (std::uint64_t i = 0; i < count; ++i) {
                cancellation.add_work(n);
                const double value = plain_value(*plain, i, set);
                if (min_value > value) {
                    best.assign(1, i);
                    min_value = value;
                } else if (min_value == value) {
                    best.push_back(i);
                }
            }
        });
        for (std::uint64_t i : best) min_index.append(assignment_list(i, n));
        return traversal_result(min_index, min_value);
    }
    for (std::uint64_t i = 0; i < count; ++i) {
        // This loop holds the interpreter lock the whole time, so interrupts are polled once per
        // assignment.
        velmora::host::check_interrupts();
        py::list index = assignment_list(i, n);
        const double value = to_double(function_value(q, index));
        if (min_value > value) {
            min_index = py::list();
            min_index.append(index);
            min_value = value;
        } else if (min_value == value) {
            min_index.append(index);
        }
    }
    return traversal_result(min_index, min_value);
}

// Returns [variables, result qubits]. For A = [[0, 2], [0, 0]], b = [1, -3], c = 0 the bounds are
// 3 and -3, each needing 3 bits, so the answer is [2, 3].
py::list query_qnumber(const Coefficients& q) {
    const py::module_ np = numpy();
    refuse_huge(q.linear, "linear");
    refuse_huge(q.quadratic, "quadratic");
    py::list sizes;
    sizes.append(py::int_(1));
    sizes.append(py::int_(length(q.linear)));
    sizes.append(py::int_(length(q.quadratic)));
    const py::object n_key = np.attr("max")(sizes);
    // Adds up only the coefficients of one sign, as if every such term were switched on and all
    // others off. No assignment can go beyond that bound, though none need reach it.
    auto bound = [&](int op) {
        py::object total = zero();
        py::object rows = zero();
        for (py::handle row : py::iter(q.quadratic)) {
            py::object row_sum = zero();
            for (py::handle x : py::iter(row))
                if (compare(x, zero(), op)) row_sum = add(row_sum, x);
            rows = add(rows, row_sum);
        }
        total = add(total, rows);
        py::object lin = zero();
        for (py::handle x : py::iter(q.linear))
            if (compare(x, zero(), op)) lin = add(lin, x);
        total = add(total, lin);
        return add(total, compare(q.constant, zero(), op) ? q.constant : zero());
    };
    const py::object max_val = bound(Py_GT);
    const py::object min_val = bound(Py_LT);
    // Two's complement on both sides: the register holds every value from
    // min_val to max_val, so a positive maximum gets its sign bit as well.
    py::object pos_bits = zero(), neg_bits = zero();
    const py::object one = py::int_(1);
    // Adding one before the logarithm makes room for the maximum itself: 3 gives log2(4) = 2 plus
    // a sign bit, 3 in all, while 4 gives ceil(log2(5)) = 3 plus one, 4 in all.
    if (compare(max_val, zero(), Py_GT))
        pos_bits = add(to_int(np.attr("ceil")(np.attr("log2")(add(max_val, one)))), one);
    // The negative side needs no added one, because two's complement reaches one further down: -4
    // gives log2(4) = 2 plus one, and three bits do hold -4.
    if (compare(min_val, zero(), Py_LT))
        neg_bits = add(to_int(np.attr("ceil")(np.attr("log2")(checked(PyNumber_Absolute(min_val.ptr()))))), one);
    const py::object n_res = compare(neg_bits, pos_bits, Py_GT) ? neg_bits : pos_bits;
    py::list out;
    out.append(n_key);
    out.append(n_res);
    return out;
}

velmora::Circuit encoding_circuit(const Coefficients& q, py::handle q_key, py::handle q_res) {
    const size_t n_key = length(q_key);
    const size_t m = length(q_res);
    if (n_key > max_circuit_variables)
        (ErrorText() << "cir encodes at most " << static_cast<long long>(max_circuit_variables)
                     << " variables, q_key has " << static_cast<long long>(n_key))
            .raise(PyExc_ValueError);
    // The unit angle is 2 pi / 2^m. With m = 3 it is pi/4, so the value 5 puts 5 pi/4, 5 pi/2 and
    // 5 pi on qubits 0, 1 and 2; -3 gives the same phases modulo 2 pi, which is why results are
    // read modulo 2^m.
    const double factor = M_PI * std::pow(2.0, 1.0 - static_cast<double>(m));
    velmora::Circuit circuit;
    append_hadamard_layer(circuit, q_res);
    const QubitRegister res = QubitRegister::checked(q_res);
    UsedQubits key("q_key"), result("q_res");
    key.all(q_key);
    result.all(q_res);
    // Variable qubits act as controls on the result qubits, so a qubit in both registers would
    // have to control itself.
    require_disjoint({&key, &result});
    VariableQubits variables(q_key);
    if (nonzero(q.constant)) append_phases(circuit, res, factor, q.constant, {});
    const bool has_linear = !q.linear.is_none(), has_quadratic = !q.quadratic.is_none();
    for (size_t i = 0; i < n_key; ++i) {
        const auto si = static_cast<Py_ssize_t>(i);
        const py::object b = has_linear ? item(q.linear, si) : zero();
        const py::object aii = has_quadratic ? item(item(q.quadratic, si), si) : zero();
        // Since x^2 = x for a binary variable, the diagonal entry acts like a linear coefficient
        // and joins b[i] under a single control. If they cancel, no gate is added.
        const py::object l = add(b, aii);
        if (!nonzero(l)) continue;
        const velmora::Qubit control = variables[i];
        append_phases(circuit, res, factor, l, std::span(&control, 1));
    }
    if (has_quadratic) {
        for (size_t i = 0; i < n_key; ++i) {
            const py::object row_i = item(q.quadratic, static_cast<Py_ssize_t>(i));
            for (size_t j = i + 1; j < n_key; ++j) {
                const py::object row_j = item(q.quadratic, static_cast<Py_ssize_t>(j));
                // Both off-diagonal entries belong to the same product x_i * x_j, so A[0][1] = 2
                // and A[1][0] = 1 become one doubly controlled set of phases with coefficient 3.
                const py::object v = add(item(row_i, static_cast<Py_ssize_t>(j)), item(row_j, static_cast<Py_ssize_t>(i)));
                if (!nonzero(v)) continue;
                const std::array<velmora::Qubit, 2> controls{variables[i], variables[j]};
                append_phases(circuit, res, factor, v, controls);
            }
        }
    }
    // Must come last: the phases all commute, but only after all of them are in place does the
    // inverse transform turn their sum into a readable register value.
    circuit.append(fourier_circuit(q_res, true).dagger());
    return circuit;
}

// Writes t in binary into a list of n entries, lowest bit last: t = 6, n = 4 gives [0, 1, 1, 0].
py::object bit_to_list(py::handle t, py::handle n) {
    if (PyIndex_Check(n.ptr()) && !PyFloat_Check(n.ptr())) {
        const py::object index = checked(PyNumber_Index(n.ptr()));
        const Py_ssize_t size = PyNumber_AsSsize_t(index.ptr(), nullptr);   // clamps
        if (size > max_assignment_length)
            (ErrorText() << "_bit_to_list makes lists of at most " << static_cast<long long>(max_assignment_length)
                         << " variables, got n=" << py::str(index))
                .raise(PyExc_ValueError);
    }
    py::list zero_list;
    zero_list.append(zero());
    const py::object res = multiply(zero_list, n);
    py::object value = py::reinterpret_borrow<py::object>(t);
    const py::object two = py::int_(2), one = py::int_(1);
    // Negative positions fill the list from its end. A t with more than n bits runs off the front
    // and raises IndexError, which also ends the loop for a negative t, whose right shift settles
    // at -1 and never reaches zero.
    Py_ssize_t i = -1;
    while (compare(value, zero(), Py_NE)) {
        const py::object bit = checked(PyNumber_Remainder(value.ptr(), two.ptr()));
        const py::object position = checked(PyLong_FromSsize_t(i));
        if (PyObject_SetItem(res.ptr(), position.ptr(), bit.ptr()) < 0) throw py::error_already_set();
        value = checked(PyNumber_Rshift(value.ptr(), one.ptr()));
        --i;
    }
    return res;
}

py::list get_index(py::handle lst, py::handle item_value) {
    refuse_huge(lst, "lst");
    py::list out;
    Py_ssize_t k = 0;
    for (py::handle x : py::iter(lst)) {
        // The == result is used directly, without the identity shortcut of list.index, so a NaN is
        // not found even when it is the same object.
        if (truth(checked(PyObject_RichCompare(x.ptr(), item_value.ptr(), Py_EQ)))) out.append(py::int_(k));
        ++k;
    }
    return out;
}

// Gives the mean of Q when each variable is independently 1 with probability 1/n: single terms
// weigh 1/n, pairs 1/n^2. With n = 2, b = [1, 1], A[0][1] = 4 and c = 0 it is 0.5 + 0.5 + 1 = 2.
// Entries below the diagonal are not read.
py::object pre_init_select(py::handle quadratic, py::handle linear, py::handle constant) {
    py::object res = py::reinterpret_borrow<py::object>(constant);
    const size_t n = length(quadratic);
    refuse_huge(quadratic, "quadratic");
    refuse_huge(linear, "linear");
    // Raised by hand because 1.0 / 0 in C++ would quietly give infinity instead of Python's
    // exception.
    if (n == 0) {
        PyErr_SetString(PyExc_ZeroDivisionError, "float division");
        throw py::error_already_set();
    }
    const double m = 1.0 / static_cast<double>(n);
    const py::float_ m_obj(m), m2_obj(m * m);
    for (py::handle e : py::iter(linear)) res = add(res, multiply(e, m_obj));
    for (size_t i = 0; i < n; ++i) {
        const auto si = static_cast<Py_ssize_t>(i);
        res = add(res, multiply(item(item(quadratic, si), si), m_obj));
    }
    for (size_t i = 0; i < n; ++i) {
        const py::object row = item(quadratic, static_cast<Py_ssize_t>(i));
        for (size_t j = i + 1; j < n; ++j) res = add(res, multiply(item(row, static_cast<Py_ssize_t>(j)), m2_obj));
    }
    return res;
}

py::object assignment_value(const Coefficients& q, py::handle var_array) {
    refuse_huge(var_array, "var_array");
    refuse_huge(q.linear, "linear");
    py::list x;
    for (py::handle v : py::iter(var_array)) x.append(to_int(v));
    // After the reversal x[0] is variable 0, so an input of [0, 1] sets variable 0 and picks up
    // b[0], where function_value would pick up b[1].
    if (PyList_Reverse(x.ptr()) < 0) throw py::error_already_set();
    const py::module_ np = numpy();
    const py::object var_linear = builtin_sum(multiply(np.attr("array")(q.linear), np.attr("array")(x)));
    py::object var_quadratic = zero();
    const size_t n = x.size();
    for (size_t i = 0; i < n; ++i) {
        const py::object row = item(q.quadratic, static_cast<Py_ssize_t>(i));
        for (size_t j = 0; j < n; ++j)
            var_quadratic = add(var_quadratic, multiply(multiply(item(row, static_cast<Py_ssize_t>(j)), x[i]), x[j]));
    }
    return add(add(q.constant, var_linear), var_quadratic);
}

}  // namespace velmora_alg::mivesk
