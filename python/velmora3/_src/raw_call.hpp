// Helpers for the few entry points written against the C API instead of
// pybind11's dispatcher: the gate factories and `<<`, which algorithms call
// hundreds of thousands of times and where the general dispatcher (overload
// resolution, argument vectors, type lookups by name) costs more than the
// work itself. Behaviour, errors and messages stay those of the bound API.
#pragma once

#include <pybind11/pybind11.h>

#include <deque>

namespace velmora::bind {

namespace py = pybind11;

// Runs f() (returning a new reference or nullptr with an error set) and turns
// a C++ exception into the Python exception pybind11 would raise for it.
template <class F>
PyObject* guarded(F&& f) noexcept {
    try {
        return f();
    } catch (...) {
        py::detail::try_translate_exceptions();
        return nullptr;
    }
}

// The C++ object held by a bound instance of T or of a Python subclass of it;
// nullptr for anything else. `exact` is T's Python type, checked first because
// it is what callers nearly always pass.
template <class T>
T* bound_object(PyObject* obj, PyTypeObject* exact) {
    // An instance whose __init__ never ran (T.__new__(T), a subclass that
    // skipped the base's __init__) holds nothing: it counts as no T.
    if (Py_TYPE(obj) == exact) {
        const auto v_h = reinterpret_cast<py::detail::instance*>(obj)->get_value_and_holder();
        return v_h.holder_constructed() ? static_cast<T*>(v_h.value_ptr()) : nullptr;
    }
    py::detail::make_caster<T> caster;
    try {
        if (!caster.load(obj, false)) return nullptr;
        return static_cast<T*>(caster);
    } catch (const py::error_already_set&) {
        throw;
    } catch (...) {
        return nullptr;
    }
}

template <class T>
PyTypeObject* bound_type() {
    return reinterpret_cast<PyTypeObject*>(py::type::of<T>().ptr());
}

// Adds a METH_FASTCALL function to module m. The method table entry lives as
// long as the process, as CPython requires.
inline void def_fastcall(py::module_& m, const char* name, PyObject* (*fn)(PyObject*, PyObject* const*, Py_ssize_t),
                         const char* doc) {
    static std::deque<PyMethodDef> defs;
    defs.push_back(PyMethodDef{name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(fn)), METH_FASTCALL,
                               doc});
    PyObject* f = PyCFunction_NewEx(&defs.back(), nullptr, m.attr("__name__").ptr());
    if (!f) throw py::error_already_set();
    m.attr(name) = py::reinterpret_steal<py::object>(f);
}

// Makes `a << b` on instances of `type` call `slot` directly. `type` keeps its
// bound __lshift__ method (for help() and explicit calls, and for Python
// subclasses, whose slot CPython points back at that method).
inline void set_lshift_slot(PyTypeObject* type, binaryfunc slot) {
    reinterpret_cast<PyHeapTypeObject*>(type)->as_number.nb_lshift = slot;
    PyType_Modified(type);
}

}  // namespace velmora::bind
