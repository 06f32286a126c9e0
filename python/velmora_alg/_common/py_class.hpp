// Plain Python classes defined from C++, as a `class Name(bases):` statement
// defines them: instances carry a __dict__ for their attributes, subclasses
// and monkey-patching work as for any class, and the methods are functions
// made by make_function (Python-like signatures and argument binding).
#pragma once

#include <pybind11/pybind11.h>

#include <vector>

#include "py_function.hpp"

namespace velmora_alg {

namespace py = pybind11;

struct MethodDef {
    FunctionDef definition;   // qualname and module are filled in by def_class
    FunctionBody body;
};

// Creates the class with type(name, bases, namespace), binds it to m.<name>
// and returns it. Each method's qualified name becomes "<name>.<method>".
py::object def_class(py::module_& m, const char* name, const char* doc, std::vector<MethodDef> methods,
                     py::tuple bases = py::tuple());

}  // namespace velmora_alg
