// Plain classes written in C++ that behave like classes written in Python: a
// class statement's type object (by default no base class, instances with a __dict__,
// attributes the caller may reassign), whose methods are functions made by
// make_function, so that they bind arguments, show signatures and dispatch
// through the instance like Python methods.
#pragma once

#include <pybind11/pybind11.h>

#include <optional>
#include <string>
#include <vector>

#include "py_function.hpp"

namespace velmora_alg {

namespace py = pybind11;

struct MethodDef {
    FunctionDef definition;   // qualname and module filled in by make_class when empty
    FunctionBody body;        // receives self as its first bound argument
};

// A new class made as a class statement makes it: type(name, bases, namespace)
// with namespace's __module__ and __qualname__ set to module and name, so
// that methods made by make_function bind as Python methods and callers may
// subclass it.
py::object new_class(const std::string& module, const std::string& name, py::tuple bases, py::dict namespace_);

// The definition of a method `name`: `self` comes before the given
// parameters; qualname and module are left empty for make_class or
// make_method to fill in.
FunctionDef method_def(const std::string& name, const std::string& doc, std::vector<Parameter> parameters,
                       std::optional<std::string> returns = std::nullopt);

// make_function for a method of class `cls` in `module`: the definition's
// empty qualname becomes "cls.name" and its empty module `module`.
py::object make_method(const std::string& module, const std::string& cls, FunctionDef definition, FunctionBody body);

// make_method of method_def(name, doc, parameters, returns).
py::object make_method(const std::string& module, const std::string& cls, const std::string& name,
                       const std::string& doc, std::vector<Parameter> parameters, FunctionBody body,
                       std::optional<std::string> returns = std::nullopt);

// new_class(m.__name__, name, bases, namespace), with __module__ = m.__name__, __qualname__ =
// name, __doc__ = doc and the methods in the given order; bound to m.<name>.
py::object make_class(py::module_& m, const std::string& name, const std::string& doc, std::vector<MethodDef> methods,
                      py::tuple bases = py::tuple());

// The instance's method `name` when it is not the given function of its class
// (a subclass overrides it, or the instance holds an attribute of that name);
// an empty object when self.<name> is that very function bound to self, so
// that the caller may run the C++ body directly. Errors of the attribute
// lookup propagate.
py::object overriding_method(py::handle self, const char* name, py::handle own_function);

}  // namespace velmora_alg
