// The imports a module body makes when it loads, done from C++ with the
// interpreter's semantics.
#pragma once

#include <pybind11/pybind11.h>

#include <initializer_list>

namespace velmora_alg {

namespace py = pybind11;

// `import <name>` (top-level modules only): binds m.<name> to the module.
void import_module(py::module_& m, const char* name);

// `from <module_name> import a, b, ...`: binds each name in m. A missing name
// raises ImportError "cannot import name 'a' from 'module_name' (location)",
// as the interpreter's from-import does.
void import_names(py::module_& m, const char* module_name, std::initializer_list<const char*> names);

// `from <module_name> import *`: binds in m every name of the module's
// __all__, or, without __all__, every name not starting with an underscore.
void import_star(py::module_& m, const char* module_name);

}  // namespace velmora_alg
