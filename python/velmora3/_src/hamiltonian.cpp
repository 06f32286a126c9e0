// velmora3.hamiltonian: Pauli operators.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <type_traits>

#include "convert.hpp"
#include "host/without_gil.hpp"
#include "uninitialised.hpp"
#include "velmora/memory.hpp"
#include "velmora/pauli.hpp"

namespace py = pybind11;
using velmora::Complex;
using velmora::PauliOperator;
using velmora::StateVector;
using velmora::bind::type_name;

namespace {


// Binds linear combinations of Pauli strings to Python, with their algebra, dense matrix and
// expectation value. Operands arrive as raw handles and are sorted into operators, numbers and
// everything else; for the last group the arithmetic methods return NotImplemented, so that Python
// can try the other operand. A number in a sum stands for a multiple of the identity, while in a
// product it scales the coefficients. Heavy numeric work passes through one helper that decides by
// size whether to copy the operator and release the GIL. The module that registers StateVector has
// to be imported before the expectation method can accept a state.
py::object not_implemented() { return py::reinterpret_borrow<py::object>(Py_NotImplemented); }

// A scalar (int, float, complex, numpy scalar, anything with __complex__,
// __float__ or __index__), or nullopt for anything else. Sequences are no
// scalars: a numpy array must not turn into one of its elements.
std::optional<Complex> as_number(py::handle obj) {
    PyObject* p = obj.ptr();
    // These types are turned away before any conversion is tried, so none of their own conversion
    // methods run. Callers that accept an operator test for it separately.
    if (PyUnicode_Check(p) || PyBytes_Check(p) || PyByteArray_Check(p) || PySequence_Check(p) ||
        py::isinstance<PauliOperator>(obj))
        return std::nullopt;
    const Py_complex v = PyComplex_AsCComplex(p);
    // A real part of -1.0 is the error signal of the conversion but also a legal value, as in
    // -1+2j, so only a pending exception tells them apart.
    if (v.real == -1.0 && PyErr_Occurred()) {
        // Just a TypeError means "not a number". Others go on to the caller: an int such as
        // 10**400 raises OverflowError instead of passing for an unsupported operand.
        if (!PyErr_ExceptionMatches(PyExc_TypeError)) throw py::error_already_set();
        // The pending error has to be cleared, because returning normally to Python with an
        // exception still set raises SystemError.
        PyErr_Clear();
        return std::nullopt;
    }
    return Complex{v.real, v.imag};
}

PauliOperator identity_times(Complex c) {
    PauliOperator op;
    // The empty string of factors is the identity. A zero c still adds its term, so op + 0 gains
    // an entry '' with coefficient 0 if it had none.
    op.add_term({}, c);
    return op;
}

PauliOperator from_dict(py::handle obj) {
    // Dict subclasses pass this test too. Any failure from here on throws before op is returned,
    // so no half-built operator reaches Python.
    if (!PyDict_Check(obj.ptr()))
        throw py::type_error("PauliOperator takes a dict from Pauli strings to coefficients, not " + type_name(obj));
    PauliOperator op;
    // A snapshot of the items: a coefficient's __complex__ may change the dict.
    const auto items = py::reinterpret_steal<py::list>(PyDict_Items(obj.ptr()));
    if (!items) throw py::error_already_set();
    for (py::handle item : items) {
        // Both handles are borrowed from the tuple. The items list keeps the tuple, and with it
        // key and value, alive even if the dict loses the entry while a coefficient is converted.
        const py::handle key = PyTuple_GET_ITEM(item.ptr(), 0), value = PyTuple_GET_ITEM(item.ptr(), 1);
        if (!PyUnicode_Check(key.ptr())) throw py::type_error("a Pauli string must be a str, not " + type_name(key));
        const std::string text = key.cast<std::string>();
        const auto c = as_number(value);
        // Only a value that is no number ends up here; an exception of another kind raised by its
        // conversion has already left as_number unchanged.
        if (!c)
            throw py::type_error("the coefficient of Pauli string '" + text + "' must be a number, not " +
                                 type_name(value));
        // Keys that name the same factors meet here and add up: {"X0 Z1": 1, "Z1 X0": 2} becomes
        // one term with coefficient 3. Parsing comes after the coefficient check, so an item with
        // both faults reports the coefficient.
        op.add_term(velmora::parse_pauli_string(text), *c);
    }
    return op;
}

// The operator other stands for in a sum: itself, or a number times the identity.
std::optional<PauliOperator> as_summand(py::handle other) {
    // The operator is copied into the optional, so the result does not depend on the Python object
    // staying alive or unchanged.
    if (py::isinstance<PauliOperator>(other)) return other.cast<const PauliOperator&>();
    if (const auto c = as_number(other)) return identity_times(*c);
    return std::nullopt;
}

py::object complex_object(Complex c) {
    return py::reinterpret_steal<py::object>(PyComplex_FromDoubles(c.real(), c.imag()));
}

// Real coefficients print as floats: {'Z0': 0.5} rather than {'Z0': (0.5+0j)}.
py::object coefficient_object(Complex c) { return c.imag() == 0.0 ? py::float_(c.real()) : complex_object(c); }

std::string dict_text(const PauliOperator& op) {
    std::string out = "{";
    for (const auto& [s, c] : op.terms()) {
        // out starts as "{", so a length above 1 means a term has been written. An operator
        // without terms gives "{}".
        if (out.size() > 1) out += ", ";
        out += "'" + velmora::format_pauli_string(s) + "': " + std::string(py::repr(coefficient_object(c)));
    }
    return out + "}";
}

py::list terms_list(const PauliOperator& op) {
    py::list out;
    // Coefficients stay complex here even when real, unlike in dict_text, so callers get one
    // element type whatever the values.
    for (const auto& [s, c] : op.terms())
        out.append(py::make_tuple(velmora::format_pauli_string(s), complex_object(c)));
    return out;
}

// Runs engine work on op; when it is long, without the GIL and on a copy of
// op, since another thread may change the operator in place meanwhile.
template <class Work>
auto run_on(const PauliOperator& op, velmora::Index cost, Work work) {
    // The threshold is 65536 units of work, where cost is the work for one term. A 7-qubit matrix
    // has 16384 entries, so three terms (49152) run directly and four (65536) take the long path;
    // at 8 qubits a single term is enough.
    constexpr velmora::Index long_work = velmora::Index{1} << 16;
    // Counting at least one term keeps an empty operator from making the product 0, so a large
    // array still takes the long path.
    if (cost * std::max<velmora::Index>(op.terms().size(), 1) < long_work) return work(op);
    // The copy has to be made while the GIL is still held; inside the lambda it would race with
    // the very changes it guards against.
    const PauliOperator copy = op;
    // work runs here without the GIL, so it must not touch Python objects or reference counts. It
    // may use only its argument and plain memory.
    return velmora::host::without_gil([&] { return work(copy); });
}

py::array_t<std::complex<double>> to_matrix(const PauliOperator& op, py::handle n_obj) {
    const velmora::Qubit n = n_obj.is_none() ? op.n_qubits() : velmora::bind::to_qubit(n_obj, "number of qubits");
    // This also has to come before the shift and the product below: with n at most 14, dim is at
    // most 16384 and dim * dim at most 2^28, so neither overflows.
    velmora::check_matrix_width(n, op.n_qubits());   // before allocating
    // The size is 16 bytes times 4^n, computed in double so that it cannot wrap. For n = 14 this
    // is 16 * 2^28 bytes, or 4 GiB.
    velmora::check_fits(std::ldexp(static_cast<double>(sizeof(Complex)), 2 * static_cast<int>(n)),
                        "a " + std::to_string(n) + "-qubit operator matrix");
    const py::ssize_t dim = py::ssize_t{1} << n;
    py::array_t<std::complex<double>> out({dim, dim});
    // The data pointer is fetched while the GIL is held, so the worker writes through a plain
    // span. No other thread can reach the array yet, as it has not been returned.
    const std::span<Complex> entries{out.mutable_data(), static_cast<size_t>(dim * dim)};
    // The lambda must use o and not op, because on the long path o is the private copy. The matrix
    // comes back through entries, and the returned 0 is ignored.
    run_on(op, static_cast<velmora::Index>(dim * dim), [&](const PauliOperator& o) {
        o.to_matrix(n, entries);
        return 0;
    });
    return out;
}

py::object expectation(const PauliOperator& op, const StateVector& state) {
    // The cost of one term is the size of the state, since each term is evaluated over the
    // amplitudes.
    const Complex value =
        run_on(op, state.size(), [&](const PauliOperator& o) { return o.expectation(state); });
    // With real coefficients the exact value is real, because each Pauli string is Hermitian. The
    // imaginary part dropped here can only be rounding error.
    if (op.is_hermitian()) return py::float_(value.real());
    return complex_object(value);
}

constexpr const char* class_doc = R"doc(PauliOperator(d) / PauliOperator(): a linear combination of Pauli strings.

Parameters:
    d (dict): Pauli string -> coefficient. A Pauli string is a str of factors
        separated by spaces, each a letter X, Y or Z followed by a non-negative
        qubit index, in any order: "Z0 Z3", "X1 Y2"; "" is the identity.
        Coefficients are numbers (int, float, complex, numpy scalars).
        Strings naming the same factors ("X0 Z1" and "Z1 X0") are merged by
        adding their coefficients. Without d: the zero operator, no terms.

Terms whose coefficient is 0 are kept: the operator remembers every qubit it
was built on (see n_qubits); simplify() drops them. Sums and products merge
equal strings by adding coefficients, and a term whose sum is 0 stays.

Algebra: op + op, op - op, -op, op * op (exact Pauli products: X*Y = iZ,
Y*Z = iX, Z*X = iY on one qubit), number * op and op * number; a number in a
sum or difference means that number times the identity. +=, -= and *= change
the operator in place (like list +=): other names bound to it see the change;
copy.copy gives an independent copy. == is mathematical equality: terms with
coefficient 0 do not count and the other coefficients must be exactly equal.

Raises:
    TypeError: d is not a dict, a key is not a str, a coefficient is not a number.
    ValueError: a malformed Pauli string (unknown letter, missing or negative
        index, the same qubit twice in one string).

Example:
    >>> from velmora3.hamiltonian import PauliOperator
    >>> h = PauliOperator({"": 1, "Z0 Z1": 0.5})
    >>> h + 2 * PauliOperator({"X1": 1})
    PauliOperator({'': 1.0, 'X1': 2.0, 'Z0 Z1': 0.5})
    >>> PauliOperator({"X0": 1}) * PauliOperator({"Y0": 1})
    PauliOperator({'Z0': 1j})
)doc";

constexpr const char* terms_doc = R"doc(terms() -> list[tuple[str, complex]]

The terms as (Pauli string, complex coefficient) pairs, zero coefficients
included, in canonical order: fewer factors first, then factor by factor by
qubit index, then letter X < Y < Z. Inside a string qubits ascend; the
identity is "". PauliOperator(dict(op.terms())) == op.

Example:
    >>> PauliOperator({"Z1 X0": 2, "": 1, "Z0": 0}).terms()
    [('', (1+0j)), ('Z0', 0j), ('X0 Z1', (2+0j))]
)doc";

constexpr const char* to_matrix_doc = R"doc(to_matrix(n=None) -> numpy.ndarray

The dense 2^n x 2^n complex128 matrix of the operator on n qubits (default
n_qubits), qubit 0 least significant: the Kronecker product runs from qubit
n-1 (left) down to qubit 0 (right).

Parameters:
    n (int | None): the number of qubits, n_qubits <= n <= 14 (at n = 14 the
        matrix takes 4 GiB).

Raises:
    TypeError: n is not an integer.
    ValueError: n is negative, smaller than n_qubits, or larger than 14.

Example:
    >>> PauliOperator({"X0": 1}).to_matrix(2)   # I (x) X
    array([[0.+0.j, 1.+0.j, 0.+0.j, 0.+0.j],
           [1.+0.j, 0.+0.j, 0.+0.j, 0.+0.j],
           [0.+0.j, 0.+0.j, 0.+0.j, 1.+0.j],
           [0.+0.j, 0.+0.j, 1.+0.j, 0.+0.j]])
)doc";

constexpr const char* expectation_doc = R"doc(expectation(state) -> float | complex

<psi|H|psi> for the amplitudes psi of state (not normalised here), computed
term by term on the amplitudes without building a matrix. Qubits of the state
that the operator does not name see the identity.

Result: a float when every coefficient is real (the operator is Hermitian, so
the value is real), a complex otherwise; the type depends on the operator only.

Parameters:
    state (velmora3.quantum_info.StateVector): with at least n_qubits qubits.

Raises:
    TypeError: state is not a StateVector.
    ValueError: the state has fewer qubits than n_qubits.

Example:
    >>> from velmora3.core import H, QCircuit
    >>> from velmora3.quantum_info import StateVector
    >>> psi = StateVector(1).evolve(QCircuit() << H(0))
    >>> PauliOperator({"X0": 1, "Z0": 1}).expectation(psi)
    0.9999999999999998
)doc";

// Sums and differences take a PauliOperator or a number (times the identity).
template <class Op>
void def_sum(py::class_<PauliOperator>& cls, const char* name, Op op, const char* doc) {
    // op is captured by value because the bound function outlives this call. Taking b as a bare
    // handle lets any object in, so the choice between result and NotImplemented is made here and
    // not by pybind11's overload matching.
    cls.def(
        name,
        [op](const PauliOperator& a, py::handle b) -> py::object {
            // op always receives the bound object first. The reflected methods pass a lambda that
            // swaps the two, so this code needs no case for them.
            if (auto s = as_summand(b)) return py::cast(op(a, *s));
            // Python then tries the other operand's method and raises TypeError itself if that
            // fails too.
            return not_implemented();
        },
        py::arg("other"), doc);
}

template <class Op>
void def_in_place(py::class_<PauliOperator>& cls, const char* name, Op op, const char* doc) {
    // op is called with an operator in one branch and with a Complex in the other, so it must be
    // generic over its second argument.
    cls.def(
        name,
        [op](py::object self, py::handle b) -> py::object {
            // self is taken as a Python object so that the same object can be returned. Python
            // rebinds the left-hand name to the result, and a fresh object would cut the link to
            // other names for this operator.
            auto& a = self.cast<PauliOperator&>();
            if (py::isinstance<PauliOperator>(b))
                op(a, b.cast<const PauliOperator&>());
            else if (auto c = as_number(b))
                op(a, *c);
            else
                return not_implemented();
            return self;
        },
        py::arg("other"), doc);
}

void bind_arithmetic(py::class_<PauliOperator>& cls) {
    def_sum(cls, "__add__", [](const PauliOperator& a, const PauliOperator& b) { return a + b; },
            "op + other -> PauliOperator: the sum; other is a PauliOperator or a number (times the identity).\n\n"
            "Example:\n    >>> PauliOperator({'Z0': 1}) + 2\n    PauliOperator({'': 2.0, 'Z0': 1.0})");
    // Reached when the left operand's own __add__ gave up, so b is the left side and is put first
    // again.
    def_sum(cls, "__radd__", [](const PauliOperator& a, const PauliOperator& b) { return b + a; },
            "number + op -> PauliOperator: the number times the identity, plus op.");
    def_sum(cls, "__sub__", [](const PauliOperator& a, const PauliOperator& b) { return a - b; },
            "op - other -> PauliOperator: the difference; other is a PauliOperator or a number (times the identity).");
    // The order matters here: for 2 - h, b is 2 times the identity and a is h, so h = {'Z0': 1}
    // gives {'': 2.0, 'Z0': -1.0}.
    def_sum(cls, "__rsub__", [](const PauliOperator& a, const PauliOperator& b) { return b - a; },
            "number - op -> PauliOperator: the number times the identity, minus op.");
    def_in_place(
        cls, "__iadd__",
        [](PauliOperator& a, const auto& b) {
            // The lambda is compiled once per operand type, and this branch turns a number into an
            // operator first. Adding a number therefore changes the identity term and leaves the
            // others alone.
            if constexpr (std::is_same_v<std::decay_t<decltype(b)>, Complex>)
                a += identity_times(b);
            else
                a += b;
        },
        "op += other: adds other (a PauliOperator or a number) in place and returns op.");
    def_in_place(
        cls, "__isub__",
        [](PauliOperator& a, const auto& b) {
            if constexpr (std::is_same_v<std::decay_t<decltype(b)>, Complex>)
                a -= identity_times(b);
            else
                a -= b;
        },
        "op -= other: subtracts other (a PauliOperator or a number) in place and returns op.");
    def_in_place(
        cls, "__imul__",
        [](PauliOperator& a, const auto& b) {
            // A number scales every coefficient and needs no identity term. In the operator case
            // the product is complete before it is assigned, so h *= h reads the old h throughout.
            if constexpr (std::is_same_v<std::decay_t<decltype(b)>, Complex>)
                a *= b;
            else
                a = a * b;
        },
        "op *= other: multiplies by a number, or by a PauliOperator on the right, in place and returns op.");
    cls.def(
           "__mul__",
           [](const PauliOperator& a, py::handle b) -> py::object {
               // Pauli products do not commute, so a must stay on the left: Z0 * X0 is i Y0,
               // whereas X0 * Z0 is -i Y0.
               if (py::isinstance<PauliOperator>(b)) return py::cast(a * b.cast<const PauliOperator&>());
               if (auto c = as_number(b)) return py::cast(a * *c);
               return not_implemented();
           },
           py::arg("other"),
           "op * other -> PauliOperator: the operator product (exact Pauli phases), or op scaled by a number.\n"
           "Terms with coefficient 0 are kept.\n\n"
           "Example:\n    >>> PauliOperator({'Z0': 1}) * PauliOperator({'X0': 1})\n    PauliOperator({'Y0': 1j})")
        .def(
            "__rmul__",
            [](const PauliOperator& a, py::handle b) -> py::object {
                // No operator case is needed, since with an operator on the left its __mul__ has
                // already handled the product.
                if (auto c = as_number(b)) return py::cast(*c * a);
                return not_implemented();
            },
            py::arg("other"),
            "number * op -> PauliOperator: op scaled by the number; 0 * op keeps every term, with coefficient 0.")
        .def("__neg__", [](const PauliOperator& a) { return -a; }, "-op -> PauliOperator: every coefficient negated.")
        .def(
            "__eq__",
            [](const PauliOperator& a, py::handle b) -> py::object {
                // For any other type Python falls back to comparing identities, so op == 1 is
                // False even when op is the identity. As pybind11 sets __hash__ to None for a
                // class with __eq__ alone, operators cannot be dict keys, which suits a type that
                // changes in place.
                if (!py::isinstance<PauliOperator>(b)) return not_implemented();
                return py::bool_(a == b.cast<const PauliOperator&>());
            },
            py::arg("other"),
            "op == other -> bool: equality as operators. Terms with coefficient 0 do not count; the other "
            "coefficients must be exactly equal.");
}

}  // namespace

PYBIND11_MODULE(hamiltonian, m) {
    m.doc() = "Pauli operators: PauliOperator, linear combinations of Pauli strings.";
    // Without that registration, expectation could not convert its state argument and each call
    // would fail with a TypeError. If the import itself fails, the exception ends the import of
    // this module too.
    py::module_::import("velmora3.quantum_info");   // registers StateVector

    py::class_<PauliOperator> cls(m, "PauliOperator", class_doc);
    // from_dict accepts any single object, so a wrong type gets its own message instead of
    // pybind11's list of signatures.
    cls.def(py::init<>(), "PauliOperator() -> PauliOperator: the zero operator, with no terms.")
        .def(py::init(&from_dict), py::arg("d"),
             "PauliOperator(d) -> PauliOperator: the operator sum of d[s] * s over the Pauli strings s of dict d.")
        .def("terms", &terms_list, terms_doc)
        .def_property_readonly("n_qubits", &PauliOperator::n_qubits,
                               "n_qubits (int): one more than the highest qubit index any term names, terms with "
                               "coefficient 0 included; 0 when only the identity or nothing is present.\n\n"
                               "Example:\n    >>> PauliOperator({'Z3': 0, '': 1}).n_qubits\n    4")
        .def("simplify", &PauliOperator::simplified,
             "simplify() -> PauliOperator\n\nA copy without the terms whose coefficient is exactly 0; this "
             "operator is unchanged.\n\nExample:\n    >>> PauliOperator({'Z3': 0, '': 1}).simplify()\n"
             "    PauliOperator({'': 1.0})")
        .def("to_matrix", &to_matrix, py::arg("n") = py::none(), to_matrix_doc)
        .def("expectation", &expectation, py::arg("state"), expectation_doc)
        .def("__copy__", [](const PauliOperator& a) { return a; }, "__copy__() -> PauliOperator: an independent copy.")
        .def(
            "__deepcopy__", [](const PauliOperator& a, py::handle) { return a; }, py::arg("memo"),
            "__deepcopy__(memo) -> PauliOperator: an independent copy.")
        .def("__str__", &dict_text, "str(op): the terms as a dict text, e.g. {'': 1.0, 'Z0 Z1': 0.5}.")
        .def(
            "__repr__", [](const PauliOperator& a) { return "PauliOperator(" + dict_text(a) + ")"; },
            "repr(op): PauliOperator({...}), the terms in canonical order; real coefficients as floats.");
    bind_arithmetic(cls);
    velmora::bind::refuse_uninitialised<PauliOperator>("PauliOperator");
    // numpy scalars and arrays then defer to our reflected operators instead
    // of treating the operator as an object array element.
    cls.attr("__array_ufunc__") = py::none();
}
