/*
 * Defines a Python type whose instances act as functions: each carries a FunctionData with its
 * parameters, texts and C++ body. make_function validates the definition through make_data,
 * creates the type on first use and hands the data to the new object, which frees it in dealloc. A
 * call enters call_function through the vectorcall slot, bind_arguments sorts the arguments into
 * one slot per parameter, and the body runs on those borrowed slots. Errors travel as C++
 * exceptions inside and become Python exceptions at the edge. The getters serve inspection from
 * the same data.
 */
#include "py_function.hpp"

#include <pybind11/detail/exception_translation.h>

#include <cxxabi.h>

#include <algorithm>
#include <array>
#include <stdexcept>

#include "host/shutdown.hpp"

namespace velmora_alg {

namespace {

// Everything a function object owns, built once by make_function.
struct FunctionData {
    py::str name;
    py::str qualname;
    py::str module;
    py::object doc;
    std::vector<Parameter> parameters;
    std::vector<py::str> parameter_names;     // interned, for the identity fast path
    // Index of the first parameter with a default, or the parameter count when there is none;
    // make_data refuses required ones after it.
    size_t n_required = 0;
    py::object var_keyword;                   // the **parameter's name, or no object
    py::object defaults;                      // a tuple, or None when nothing has a default
    py::dict annotations;
    py::object signature;                     // built on first use: inspect is imported late
    FunctionBody body;
};

// Layout of the Python object: the header must come first so that a PyObject pointer can be cast
// to it, and function_members publishes the offset of vectorcall.
struct FunctionObject {
    PyObject_HEAD
    vectorcallfunc vectorcall;
    FunctionData* data;
};

FunctionData& data_of(PyObject* self) { return *reinterpret_cast<FunctionObject*>(self)->data; }

// --- argument binding, with the interpreter's messages -----------------------

[[noreturn]] void raise_type_error(PyObject* message) {
    // A null message means that formatting it failed; the exception this left pending is then the
    // one thrown. PyErr_SetObject takes its own reference, so ours is dropped.
    if (message) PyErr_SetObject(PyExc_TypeError, message);
    Py_XDECREF(message);
    throw py::error_already_set();
}

[[noreturn]] void raise_too_many_positional(const FunctionData& f, Py_ssize_t given) {
    const size_t count = f.parameters.size();
    // With 1 required of 3 parameters and 4 given, the text is "f() takes from 1 to 3 positional
    // arguments but 4 were given". A range takes the plural even when it ends at 1.
    const bool has_defaults = f.n_required < count;
    PyObject* sig = has_defaults ? PyUnicode_FromFormat("from %zd to %zd", static_cast<Py_ssize_t>(f.n_required),
                                                        static_cast<Py_ssize_t>(count))
                                 : PyUnicode_FromFormat("%zd", static_cast<Py_ssize_t>(count));
    if (!sig) throw py::error_already_set();
    const bool plural = has_defaults || count != 1;
    PyObject* message = PyUnicode_FromFormat("%U() takes %U positional argument%s but %zd %s given",
                                             f.qualname.ptr(), sig, plural ? "s" : "", given,
                                             given == 1 ? "was" : "were");
    Py_DECREF(sig);
    raise_type_error(message);
}

// The names arrive already quoted by repr. Three of them read 'a', 'b', and 'c': all but the last
// two are joined with commas first.
[[noreturn]] void raise_missing(const FunctionData& f, const std::vector<py::str>& names) {
    py::str listed;
    const size_t n = names.size();
    if (n == 1) {
        listed = names[0];
    } else if (n == 2) {
        listed = py::str("{} and {}").format(names[0], names[1]);
    } else {
        py::list head;
        for (size_t k = 0; k + 2 < n; ++k) head.append(names[k]);
        listed = py::str("{}, {}, and {}").format(py::str(", ").attr("join")(head), names[n - 2], names[n - 1]);
    }
    raise_type_error(PyUnicode_FromFormat("%U() missing %zd required positional argument%s: %U", f.qualname.ptr(),
                                          static_cast<Py_ssize_t>(n), n == 1 ? "" : "s", listed.ptr()));
}

// Position of the parameter called `keyword`, or -1.
Py_ssize_t find_parameter(const FunctionData& f, PyObject* keyword) {
    // Keyword names written in a call are interned by the interpreter like ours, so pointers
    // usually suffice; the second pass catches equal strings built at run time, such as the keys
    // of a ** dict.
    for (size_t j = 0; j < f.parameter_names.size(); ++j)
        if (f.parameter_names[j].ptr() == keyword) return static_cast<Py_ssize_t>(j);
    for (size_t j = 0; j < f.parameter_names.size(); ++j) {
        const int equal = PyObject_RichCompareBool(f.parameter_names[j].ptr(), keyword, Py_EQ);
        if (equal < 0) throw py::error_already_set();
        if (equal) return static_cast<Py_ssize_t>(j);
    }
    return -1;
}

// Fills `bound` (one slot per parameter, all empty) from a vectorcall, in the
// interpreter's order of tests: keywords, then the positional count, then the
// missing ones; defaults last.
// `extra` receives the keywords that no parameter takes when the function has
// a **parameter (it is null otherwise).
void bind_arguments(const FunctionData& f, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                    std::span<py::handle> bound, PyObject* extra) {
    const auto count = static_cast<Py_ssize_t>(bound.size());
    // Surplus positionals are left out here, since they have no slot; the count test below reports
    // them after the keywords have been looked at.
    for (Py_ssize_t k = 0; k < std::min(nargs, count); ++k) bound[k] = args[k];
    const Py_ssize_t nkw = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;
    for (Py_ssize_t k = 0; k < nkw; ++k) {
        PyObject* keyword = PyTuple_GET_ITEM(kwnames, k);
        if (!PyUnicode_Check(keyword))
            raise_type_error(PyUnicode_FromFormat("%U() keywords must be strings", f.qualname.ptr()));
        const Py_ssize_t j = find_parameter(f, keyword);
        if (j < 0 && extra) {
            if (PyDict_SetItem(extra, keyword, args[nargs + k]) < 0) throw py::error_already_set();
            continue;
        }
        if (j < 0)
            raise_type_error(PyUnicode_FromFormat("%U() got an unexpected keyword argument '%S'", f.qualname.ptr(),
                                                  keyword));
        // Already filled, as in f(1, a=2) where a is the first parameter.
        if (bound[j])
            raise_type_error(
                PyUnicode_FromFormat("%U() got multiple values for argument '%S'", f.qualname.ptr(), keyword));
        bound[j] = args[nargs + k];
    }
    if (nargs > count) raise_too_many_positional(f, nargs);
    std::vector<py::str> missing;
    // The first nargs slots are filled, so the search starts after them. For f(a, b, c=3) called
    // as f(1), j = 1 finds b empty and reports it; c is past n_required and waits for its default.
    for (size_t j = static_cast<size_t>(nargs); j < f.n_required; ++j)
        if (!bound[j]) missing.push_back(py::repr(f.parameter_names[j]));
    if (!missing.empty()) raise_missing(f, missing);
    // Borrowed from f.parameters, which owns the defaults. As with a Python function, one default
    // object serves every call, so a body that mutates it changes later calls.
    for (size_t j = f.n_required; j < bound.size(); ++j)
        if (!bound[j]) bound[j] = f.parameters[j].default_value;
}

// The vectorcall entry point. Up to 16 slots live on the stack and more go to a vector, which
// spares small calls an allocation for them. The catch-all keeps ordinary C++ exceptions from
// running into the interpreter's C frames.
PyObject* call_function(PyObject* self, PyObject* const* args, size_t nargsf, PyObject* kwnames) {
    const FunctionData& f = data_of(self);
    constexpr size_t inline_slots = 16;
    // One slot per parameter, and one more for the dict of a **parameter.
    const size_t n_slots = f.parameters.size() + (f.var_keyword ? 1 : 0);
    std::array<py::handle, inline_slots> inline_bound{};
    std::vector<py::handle> heap_bound;
    std::span<py::handle> bound(inline_bound.data(), n_slots);
    if (n_slots > inline_slots) {
        heap_bound.resize(n_slots);
        bound = heap_bound;
    }
    try {
        // Counts this thread as inside a call until it returns, so that an
        // exiting interpreter waits for it instead of ending it in our frames.
        const velmora::host::CallGuard inside_call;
        // Owns the ** dict until the body has returned, because the slot holds only a borrowed
        // handle.
        py::object extra;
        if (f.var_keyword) {
            extra = py::dict();
            // The dict takes the last slot, and bind_arguments gets the span without it, so that
            // it is not counted as a positional parameter.
            bound.back() = extra;
            bind_arguments(f, args, PyVectorcall_NARGS(nargsf), kwnames, bound.first(f.parameters.size()),
                           extra.ptr());
        } else {
            bind_arguments(f, args, PyVectorcall_NARGS(nargsf), kwnames, bound, nullptr);
        }
        py::object result = f.body(bound);
        // A body without a result value returns None, as a Python function does.
        return result ? result.release().ptr() : Py_NewRef(Py_None);
    } catch (abi::__forced_unwind&) {
        // Thread cancellation in glibc unwinds with this exception, and swallowing it aborts the
        // process, so it must pass before the catch-all below.
        throw;
    } catch (...) {
        py::detail::try_translate_exceptions();
        return nullptr;
    }
}

// --- attributes ---------------------------------------------------------------

py::object build_signature(const FunctionData& f) {
    const py::module_ inspect = py::module_::import("inspect");
    const py::object parameter_type = inspect.attr("Parameter");
    const py::object empty = parameter_type.attr("empty");
    const py::object kind = parameter_type.attr("POSITIONAL_OR_KEYWORD");
    py::list parameters;
    for (const Parameter& p : f.parameters)
        parameters.append(parameter_type(p.name, kind, py::arg("default") = p.default_value ? p.default_value : empty,
                                         py::arg("annotation") = p.annotation ? py::object(py::str(*p.annotation))
                                                                              : empty));
    if (f.var_keyword)
        parameters.append(parameter_type(f.var_keyword, parameter_type.attr("VAR_KEYWORD")));
    py::object return_annotation = f.annotations.contains("return") ? py::object(f.annotations["return"]) : empty;
    return inspect.attr("Signature")(parameters, py::arg("return_annotation") = return_annotation);
}

template <py::object FunctionData::*Member>
PyObject* get_member(PyObject* self, void*) {
    return py::object(data_of(self).*Member).release().ptr();
}

PyObject* get_kwdefaults(PyObject*, void*) { Py_RETURN_NONE; }

// Builds the Signature on first access and keeps it in FunctionData, so later reads return the
// same object. After a failure nothing is stored and the next read tries again.
PyObject* get_signature(PyObject* self, void*) {
    FunctionData& f = data_of(self);
    try {
        if (!f.signature) f.signature = build_signature(f);
        return f.signature.inc_ref().ptr();
    } catch (...) {
        py::detail::try_translate_exceptions();
        return nullptr;
    }
}

// The namespace string annotations are read in (typing.get_type_hints,
// inspect.signature(eval_str=True)): the defining module's, as for a Python
// function; an empty one before the module is importable.
PyObject* get_globals(PyObject* self, void*) {
    // The lookup returns a borrowed reference, and null both for an absent module and for an
    // error; the PyErr_Occurred test below tells the two apart.
    PyObject* module = PyDict_GetItemWithError(PyImport_GetModuleDict(), data_of(self).module.ptr());
    if (module && PyModule_Check(module)) return Py_NewRef(PyModule_GetDict(module));
    if (PyErr_Occurred()) return nullptr;
    return PyDict_New();
}

PyObject* get_name(PyObject* self, void*) { return data_of(self).name.inc_ref().ptr(); }
PyObject* get_qualname(PyObject* self, void*) { return data_of(self).qualname.inc_ref().ptr(); }
PyObject* get_module(PyObject* self, void*) { return data_of(self).module.inc_ref().ptr(); }
PyObject* get_annotations(PyObject* self, void*) { return data_of(self).annotations.inc_ref().ptr(); }

PyGetSetDef function_getset[] = {
    {"__name__", get_name, nullptr, nullptr, nullptr},
    {"__qualname__", get_qualname, nullptr, nullptr, nullptr},
    {"__module__", get_module, nullptr, nullptr, nullptr},
    {"__doc__", get_member<&FunctionData::doc>, nullptr, nullptr, nullptr},
    {"__defaults__", get_member<&FunctionData::defaults>, nullptr, nullptr, nullptr},
    {"__kwdefaults__", get_kwdefaults, nullptr, nullptr, nullptr},
    {"__annotations__", get_annotations, nullptr, nullptr, nullptr},
    {"__signature__", get_signature, nullptr, nullptr, nullptr},
    {"__globals__", get_globals, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Pickling and copying by reference, as for a Python function: the
// qualified name is looked up in the module.
PyObject* reduce(PyObject* self, PyObject*) { return data_of(self).qualname.inc_ref().ptr(); }

PyMethodDef function_methods[] = {
    {"__reduce__", reduce, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// PyType_FromSpec reads the vectorcall offset of a heap type from this special member;
// Py_TPFLAGS_HAVE_VECTORCALL relies on it.
PyMemberDef function_members[] = {
    {"__vectorcalloffset__", Py_T_PYSSIZET, static_cast<Py_ssize_t>(offsetof(FunctionObject, vectorcall)), Py_READONLY,
     nullptr},
    {nullptr, 0, 0, 0, nullptr},
};

// As a class attribute the function binds to the instance, like a Python function.
PyObject* descr_get(PyObject* self, PyObject* obj, PyObject*) {
    if (!obj || obj == Py_None) return Py_NewRef(self);
    return PyMethod_New(self, obj);
}

PyObject* repr(PyObject* self) { return PyUnicode_FromFormat("<function %U at %p>", data_of(self).qualname.ptr(), self); }

void dealloc(PyObject* self) {
    // Instances of a heap type hold a reference to it. The type is read before the memory goes and
    // released last, since tp_free is reached through it.
    PyTypeObject* type = Py_TYPE(self);
    delete reinterpret_cast<FunctionObject*>(self)->data;
    type->tp_free(self);
    Py_DECREF(type);
}

// No Py_tp_doc: the type's doc string would shadow the per-function __doc__.
PyType_Slot function_slots[] = {
    {Py_tp_dealloc, reinterpret_cast<void*>(dealloc)},
    {Py_tp_repr, reinterpret_cast<void*>(repr)},
    {Py_tp_call, reinterpret_cast<void*>(PyVectorcall_Call)},
    {Py_tp_descr_get, reinterpret_cast<void*>(descr_get)},
    {Py_tp_getset, function_getset},
    {Py_tp_members, function_members},
    {Py_tp_methods, function_methods},
    {0, nullptr},
};

// METHOD_DESCRIPTOR lets the interpreter call obj.f(x) with obj as first argument and no bound
// method in between, which needs descr_get to bind the same way. DISALLOW_INSTANTIATION keeps
// Python code from creating an instance by calling the type, which would leave its data unset.
PyType_Spec function_spec = {
    "velmora_alg._common.function",
    sizeof(FunctionObject),
    0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_VECTORCALL | Py_TPFLAGS_METHOD_DESCRIPTOR | Py_TPFLAGS_IMMUTABLETYPE |
        Py_TPFLAGS_DISALLOW_INSTANTIATION,
    function_slots,
};

PyTypeObject* function_type() {
    // One type per extension module (this library is linked into each); it
    // lives as long as the interpreter.
    static PyTypeObject* type = [] {
        // A throw here leaves the static uninitialised, so the next call tries again.
        PyObject* created = PyType_FromSpec(&function_spec);
        if (!created) throw py::error_already_set();
        return reinterpret_cast<PyTypeObject*>(created);
    }();
    return type;
}

std::unique_ptr<FunctionData> make_data(FunctionDef definition, FunctionBody body) {
    auto f = std::make_unique<FunctionData>();
    f->name = py::str(definition.name);
    f->qualname = py::str(definition.qualname.empty() ? definition.name : definition.qualname);
    f->module = py::str(definition.module);
    f->doc = definition.doc.empty() ? py::object(py::none()) : py::object(py::str(definition.doc));
    f->n_required = definition.parameters.size();
    py::list defaults;
    for (size_t j = 0; j < definition.parameters.size(); ++j) {
        const Parameter& p = definition.parameters[j];
        if (p.default_value) {
            // Starts at the parameter count and falls to the first default's index. For (a, b=1,
            // c) it becomes 1 at b; c at j = 2 then has no default and is refused because 1 < 2.
            f->n_required = std::min(f->n_required, j);
            defaults.append(p.default_value);
        } else if (f->n_required < j) {
            throw std::invalid_argument("parameter " + p.name + " of " + definition.name + " follows one with a default");
        }
        PyObject* name = PyUnicode_InternFromString(p.name.c_str());
        if (!name) throw py::error_already_set();
        // parameter_names takes over the new reference, which keeps the raw pointer valid for the
        // annotation key below.
        f->parameter_names.push_back(py::reinterpret_steal<py::str>(name));
        if (p.annotation) f->annotations[name] = py::str(*p.annotation);
    }
    if (definition.return_annotation) f->annotations["return"] = py::str(*definition.return_annotation);
    f->defaults = defaults.empty() ? py::object(py::none()) : py::object(py::tuple(defaults));
    f->parameters = std::move(definition.parameters);
    if (definition.var_keyword) f->var_keyword = py::str(*definition.var_keyword);
    f->body = std::move(body);
    return f;
}

}  // namespace

Parameter required(std::string name, std::optional<std::string> annotation) {
    return Parameter::required(std::move(name), std::move(annotation));
}

FunctionDef function_def(const std::string& name, const std::string& doc, std::vector<Parameter> parameters,
                         std::optional<std::string> returns) {
    return FunctionDef{name, "", "", doc, std::move(parameters), std::move(returns)};
}

py::object make_function(FunctionDef definition, FunctionBody body) {
    std::unique_ptr<FunctionData> data = make_data(std::move(definition), std::move(body));
    PyTypeObject* type = function_type();
    // tp_alloc also takes a reference to the type, given back in dealloc. Until release() the
    // unique_ptr owns the data, so a failed allocation frees it.
    auto* self = reinterpret_cast<FunctionObject*>(type->tp_alloc(type, 0));
    if (!self) throw py::error_already_set();
    self->vectorcall = call_function;
    self->data = data.release();
    return py::reinterpret_steal<py::object>(reinterpret_cast<PyObject*>(self));
}

void def_function(py::module_& m, FunctionDef definition, FunctionBody body) {
    if (definition.module.empty()) definition.module = m.attr("__name__").cast<std::string>();
    // Copied because the move in the next statement may empty definition.name.
    const std::string name = definition.name;
    m.attr(name.c_str()) = make_function(std::move(definition), std::move(body));
}

}  // namespace velmora_alg
