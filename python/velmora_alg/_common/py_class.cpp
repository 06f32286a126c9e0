#include "py_class.hpp"

#include <string>
#include <utility>

namespace velmora_alg {

py::object def_class(py::module_& m, const char* name, const char* doc, std::vector<MethodDef> methods,
                     py::tuple bases) {
    const std::string module_name = m.attr("__name__").cast<std::string>();
    py::dict namespace_;
    namespace_["__module__"] = module_name;
    namespace_["__qualname__"] = name;
    namespace_["__doc__"] = doc;
    for (auto& [definition, body] : methods) {
        definition.qualname = std::string(name) + "." + definition.name;
        definition.module = module_name;
        const std::string method_name = definition.name;
        namespace_[method_name.c_str()] = make_function(std::move(definition), std::move(body));
    }
    const py::object type_of_classes = py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(&PyType_Type));
    py::object cls = type_of_classes(name, bases, namespace_);
    m.attr(name) = cls;
    return cls;
}

}  // namespace velmora_alg
