// Plain classes written in C++ that behave like classes written in Python: a
// class statement's type object (by default no base class, instances with a __dict__,
// attributes the caller may reassign), whose methods are functions made by
// make_function, so that they bind arguments, show signatures and dispatch
// through the instance like Python methods.
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

#include "py_function.hpp"

namespace velmora_alg {

namespace py = pybind11;

struct MethodDef {
    FunctionDef definition;   // qualname and module filled in by make_class when empty
    FunctionBody body;        // receives self as its first bound argument
};

// type(name, bases, namespace), with __module__ = m.__name__, __qualname__ =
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
