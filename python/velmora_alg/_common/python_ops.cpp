/*
 * Thin wrappers that run Python operations through the C API and turn its error convention into
 * C++ exceptions. Calls that return a new reference go through checked, which takes ownership or
 * throws the pending exception; calls that answer with an int are tested for a negative value
 * first. The functions keep no state of their own, but callers must hold the GIL, because
 * reference counts and the error indicator are touched throughout.
 */
#include "python_ops.hpp"

#include <string>

#include "velmora/gate.hpp"
#include "velmora/memory.hpp"

namespace velmora_alg {

// Only for calls that return a new reference: stealing a borrowed one would later drop a count
// that belongs to someone else. A null result must come with an exception set, since that is what
// error_already_set picks up.
py::object checked(PyObject* result) {
    if (!result) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(result);
}

// A str or a tuple has __len__ and so comes back as it is; the number 5 becomes [5].
py::object wrap_unless_sized(py::handle obj) {
    // PyObject_HasAttrString swallows every error of the lookup, as the
    // comparators' presence test does.
    if (PyObject_HasAttrString(obj.ptr(), "__len__")) return py::reinterpret_borrow<py::object>(obj);
    py::list wrapped;
    wrapped.append(obj);
    return wrapped;
}

// Stricter than wrap_unless_sized: the tuple (1, 2) has a length but is no list, so it becomes
// [(1, 2)].
py::object wrap_unless_list(py::handle obj) {
    if (PyList_Check(obj.ptr())) return py::reinterpret_borrow<py::object>(obj);
    py::list wrapped;
    wrapped.append(obj);
    return wrapped;
}

py::object item(py::handle seq, Py_ssize_t index) {
    // The index travels as a Python int, so a class with its own __getitem__ receives -1 itself,
    // not a position already adjusted by the length.
    const py::object key = checked(PyLong_FromSsize_t(index));
    return checked(PyObject_GetItem(seq.ptr(), key.ptr()));
}

py::object column_of(py::handle obj, Py_ssize_t column) {
    const py::object all = checked(PySlice_New(nullptr, nullptr, nullptr));
    const py::object index = checked(PyLong_FromSsize_t(column));
    // PyTuple_Pack takes its own references, so all and index can release theirs. For column 2 the
    // key is (slice(None, None, None), 2).
    const py::object key = checked(PyTuple_Pack(2, all.ptr(), index.ptr()));
    return checked(PyObject_GetItem(obj.ptr(), key.ptr()));
}

py::object slice_from(py::handle seq, Py_ssize_t start) {
    const py::object first = checked(PyLong_FromSsize_t(start));
    // A null stop and step mean None: start 1 gives slice(1, None, None).
    const py::object slice = checked(PySlice_New(first.ptr(), nullptr, nullptr));
    return checked(PyObject_GetItem(seq.ptr(), slice.ptr()));
}

size_t length(py::handle obj) {
    const Py_ssize_t n = PyObject_Length(obj.ptr());
    // Must come before the cast, which would turn the error value -1 into the largest size_t.
    if (n < 0) throw py::error_already_set();
    return static_cast<size_t>(n);
}

bool truth(py::handle obj) {
    const int result = PyObject_IsTrue(obj.ptr());
    if (result < 0) throw py::error_already_set();
    return result != 0;
}

// Two steps can raise: the comparison and the truth test of its result. Numpy arrays of several
// elements compare without error, then raise in truth.
bool compare(py::handle a, py::handle b, int op) {
    // Through the result object, as `if a < b:` does: no identity shortcut.
    return truth(checked(PyObject_RichCompare(a.ptr(), b.ptr(), op)));
}

bool compare_bool(py::handle a, py::handle b, int op) {
    const int answer = PyObject_RichCompareBool(a.ptr(), b.ptr(), op);
    if (answer < 0) throw py::error_already_set();
    return answer == 1;
}

bool is_real_number(py::handle obj) {
    // Answers the built-in types and their subclasses without the import; bool passes as a
    // subclass of int.
    if (PyLong_Check(obj.ptr()) || PyFloat_Check(obj.ptr())) return true;
    const py::object real = py::module_::import("numbers").attr("Real");
    const int answer = PyObject_IsInstance(obj.ptr(), real.ptr());
    if (answer < 0) throw py::error_already_set();
    return answer == 1;
}

namespace {

// The next item of an iterator, or a null object once it is exhausted.
py::object next_item(py::handle iterator) {
    PyObject* value = PyIter_Next(iterator.ptr());
    // PyIter_Next returns null both at the end and on failure; only the error indicator tells them
    // apart.
    if (!value && PyErr_Occurred()) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(value);
}

}  // namespace

std::pair<py::object, py::object> unpack_pair(py::handle obj) {
    PyObject* raw = PyObject_GetIter(obj.ptr());
    if (!raw) {
        // The interpreter rewords only the error of a type that cannot iterate at all.
        if (!PyErr_ExceptionMatches(PyExc_TypeError) || Py_TYPE(obj.ptr())->tp_iter || PySequence_Check(obj.ptr()))
            throw py::error_already_set();
        // The old TypeError is dropped before its replacement is set. The type name is cut to 200
        // bytes, which bounds the message.
        PyErr_Clear();
        std::string type = Py_TYPE(obj.ptr())->tp_name;
        if (type.size() > 200) type.resize(200);
        const std::string message = "cannot unpack non-iterable " + type + " object";
        PyErr_SetString(PyExc_TypeError, message.c_str());
        throw py::error_already_set();
    }
    const py::object iterator = py::reinterpret_steal<py::object>(raw);
    py::object first = next_item(iterator);
    // An iterator that ended on the first call is not asked again. [7] leaves second null with
    // first set, so the message says "got 1"; [] says "got 0".
    py::object second = first ? next_item(iterator) : py::object();
    if (!second) {
        const std::string message = "not enough values to unpack (expected 2, got " + std::to_string(first ? 1 : 0) + ")";
        PyErr_SetString(PyExc_ValueError, message.c_str());
        throw py::error_already_set();
    }
    // A third item is fetched only to prove that the iterator has ended, so even an endless one
    // stops here. An exception raised by this fetch propagates instead of the ValueError.
    if (next_item(iterator)) {
        PyErr_SetString(PyExc_ValueError, "too many values to unpack (expected 2)");
        throw py::error_already_set();
    }
    return {std::move(first), std::move(second)};
}

void check_chain_fits(size_t n) {
    // Multiplied as double, so a huge n cannot wrap round to a small size. Ten qubits are counted
    // as 320 gates.
    velmora::check_fits(static_cast<double>(n) * 32.0 * sizeof(velmora::Gate),
                        "a comparison over a register of " + std::to_string(n) + " qubits");
}

py::object register_max(size_t n) {
    // Asked only by comparisons about to build a chain over the register: a
    // register too long for it is refused here, before 2**n is built (it
    // alone takes n / 8 bytes).
    check_chain_fits(n);
    // For n = 3 this is (1 << 3) - 1 = 7. Python ints keep it exact at 64 qubits and beyond.
    const py::object one = checked(PyLong_FromLong(1));
    const py::object shift = checked(PyLong_FromSize_t(n));
    const py::object power = checked(PyNumber_Lshift(one.ptr(), shift.ptr()));
    return checked(PyNumber_Subtract(power.ptr(), one.ptr()));
}

// Needs compare, not compare_bool: the identity shortcut of the latter would call a NaN object
// equal to itself.
bool is_nan(py::handle value) { return compare(value, value, Py_NE); }

py::list pair_list(py::handle a, py::handle b) {
    py::list out;
    out.append(a);
    out.append(b);
    return out;
}

py::object add(py::handle a, py::handle b) { return checked(PyNumber_Add(a.ptr(), b.ptr())); }
py::object subtract(py::handle a, py::handle b) { return checked(PyNumber_Subtract(a.ptr(), b.ptr())); }
py::object multiply(py::handle a, py::handle b) { return checked(PyNumber_Multiply(a.ptr(), b.ptr())); }
py::object true_divide(py::handle a, py::handle b) { return checked(PyNumber_TrueDivide(a.ptr(), b.ptr())); }
py::object power(py::handle a, py::handle b) { return checked(PyNumber_Power(a.ptr(), b.ptr(), Py_None)); }

double to_double(py::handle obj) {
    // PyFloat_AS_DOUBLE checks no type, so whatever is not exactly a float is converted first;
    // float subclasses take that path too, through their own __float__.
    if (PyFloat_CheckExact(obj.ptr())) return PyFloat_AS_DOUBLE(obj.ptr());
    const py::object f = checked(PyNumber_Float(obj.ptr()));
    return PyFloat_AS_DOUBLE(f.ptr());
}

py::object to_int(py::handle obj) { return checked(PyNumber_Long(obj.ptr())); }

py::object builtin_sum(py::handle iterable) {
    const py::object sum = py::module_::import("builtins").attr("sum");
    return checked(PyObject_CallOneArg(sum.ptr(), iterable.ptr()));
}

}  // namespace velmora_alg
