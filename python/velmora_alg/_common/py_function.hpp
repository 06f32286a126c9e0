// Functions written in C++ that look and bind their arguments like functions
// written in Python: inspect.signature() shows their parameters, defaults and
// annotations, help() documents them as routines, and a call binds positional
// and keyword arguments with the interpreter's own rules and error texts.
// A bound pybind11 function offers none of this (no signature, no
// __annotations__, no __defaults__), so the public functions of the
// algorithm modules are made with make_function / def_function instead.
#pragma once

#include <pybind11/pybind11.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velmora_alg {

namespace py = pybind11;

struct Parameter {
    std::string name;
    std::optional<std::string> annotation;   // kept as this text, like a string annotation
    py::object default_value;                 // no object: the parameter is required

    static Parameter required(std::string name, std::optional<std::string> annotation = std::nullopt) {
        return {std::move(name), std::move(annotation), py::object()};
    }
    static Parameter with_default(std::string name, py::object value,
                                  std::optional<std::string> annotation = std::nullopt) {
        return {std::move(name), std::move(annotation), std::move(value)};
    }
};

struct FunctionDef {
    std::string name;
    std::string qualname;                     // empty: the name
    std::string module;                       // empty: filled by def_function from the module
    std::string doc;                          // the help text
    std::vector<Parameter> parameters;        // positional-or-keyword, required ones first
    std::optional<std::string> return_annotation;
    // The name of a **parameter that collects the keywords no parameter
    // takes, as a new dict (empty when there are none); no name: such a
    // keyword is refused.
    std::optional<std::string> var_keyword = std::nullopt;
};

// The arguments of one call after binding: one per parameter, in parameter
// order, defaults filled in, then the dict of the var_keyword parameter when
// the function has one. The references are borrowed for the call.
using BoundArguments = std::span<const py::handle>;
using FunctionBody = std::function<py::object(BoundArguments)>;

// Parameter::required(name, annotation), the spelling the modules' parameter
// lists use.
Parameter required(std::string name, std::optional<std::string> annotation = std::nullopt);

// The definition of a module-level function: qualname and module left empty
// (def_function fills the module in).
FunctionDef function_def(const std::string& name, const std::string& doc, std::vector<Parameter> parameters,
                         std::optional<std::string> returns = std::nullopt);

// A new callable. Calling it binds the arguments as the interpreter binds
// those of a Python function (TypeError "f() missing 1 required positional
// argument: 'x'", "f() takes 2 positional arguments but 3 were given",
// "f() got multiple values for argument 'x'", "f() got an unexpected keyword
// argument 'y'"), then runs `body`. C++ exceptions of the body are translated
// as pybind11 translates them (py::error_already_set restores the pending
// Python exception). As a class attribute it binds like a function, so it
// serves as a method (`__init__` included).
// Throws std::invalid_argument for a definition whose defaults are not at the end.
py::object make_function(FunctionDef definition, FunctionBody body);

// make_function with definition.module defaulting to m.__name__, bound to m.<name>.
void def_function(py::module_& m, FunctionDef definition, FunctionBody body);

}  // namespace velmora_alg
