/*
 * Performs Python import statements on behalf of a module being initialised, storing the results
 * as attributes of that module. All three functions load the source through py::module_::import,
 * so a failing import propagates from there. The from-import turns a missing attribute into an
 * ImportError, while the star import lets the attribute lookup's own error through.
 */
#include "module_imports.hpp"

namespace velmora_alg {

namespace {

[[noreturn]] void raise_cannot_import(const py::module_& source, const char* module_name, const char* name) {
    // A module without __file__ gets None here, which becomes "unknown location" in the text and
    // stays None as the error's path.
    const py::object file = py::getattr(source, "__file__", py::none());
    const py::str location = file.is_none() ? py::str("unknown location") : py::str(file);
    const py::str message = py::str("cannot import name {!r} from {!r} ({})").format(name, module_name, location);
    // The error's name attribute holds the module, not the name that was missing from it.
    const py::object error =
        py::handle(PyExc_ImportError)(message, py::arg("name") = module_name, py::arg("path") = file);
    PyErr_SetObject(PyExc_ImportError, error.ptr());
    throw py::error_already_set();
}

}  // namespace

void import_module(py::module_& m, const char* name) { m.attr(name) = py::module_::import(name); }

void import_names(py::module_& m, const char* module_name, std::initializer_list<const char*> names) {
    const py::module_ source = py::module_::import(module_name);
    for (const char* name : names) {
        PyObject* value = PyObject_GetAttrString(source.ptr(), name);
        if (!value) {
            // An attribute lookup can run a module-level __getattr__; an error other than
            // AttributeError is passed on as it is.
            if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw py::error_already_set();
            PyErr_Clear();
            raise_cannot_import(source, module_name, name);
        }
        m.attr(name) = py::reinterpret_steal<py::object>(value);
    }
}

void import_star(py::module_& m, const char* module_name) {
    const py::module_ source = py::module_::import(module_name);
    if (py::hasattr(source, "__all__")) {
        for (py::handle name : source.attr("__all__")) m.attr(name) = source.attr(name);
        return;
    }
    for (auto [name, value] : py::reinterpret_borrow<py::dict>(source.attr("__dict__"))) {
        const auto text = name.cast<std::string>();
        if (!text.empty() && text[0] != '_') m.attr(name) = value;
    }
}

}  // namespace velmora_alg
