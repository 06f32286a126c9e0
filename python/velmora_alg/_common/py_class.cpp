/*
 * Builds Python classes at run time by calling type() with a namespace of functions made by
 * make_function. make_class turns each MethodDef into a function through make_method, hands the
 * filled dict to new_class and binds the result in the module. overriding_method answers a
 * question at call time: whether self still uses the given function or something else stands under
 * that name.
 */
#include "py_class.hpp"

namespace velmora_alg {

py::object new_class(const std::string& module, const std::string& name, py::tuple bases, py::dict namespace_) {
    const py::str class_name(name);
    // Copying a py::dict shares the underlying dict, so these two writes reach the caller's
    // namespace and replace such keys already in it.
    namespace_["__module__"] = py::str(module);
    namespace_["__qualname__"] = class_name;
    const py::handle type_type(reinterpret_cast<PyObject*>(&PyType_Type));
    return type_type(class_name, bases, namespace_);
}

FunctionDef method_def(const std::string& name, const std::string& doc, std::vector<Parameter> parameters,
                       std::optional<std::string> returns) {
    // self takes slot 0, so the caller's parameters start at index 1 of the body's bound
    // arguments.
    parameters.insert(parameters.begin(), Parameter::required("self"));
    return FunctionDef{name, "", "", doc, std::move(parameters), std::move(returns)};
}

py::object make_method(const std::string& module, const std::string& cls, FunctionDef definition, FunctionBody body) {
    if (definition.qualname.empty()) definition.qualname = cls + "." + definition.name;
    if (definition.module.empty()) definition.module = module;
    return make_function(std::move(definition), std::move(body));
}

py::object make_method(const std::string& module, const std::string& cls, const std::string& name,
                       const std::string& doc, std::vector<Parameter> parameters, FunctionBody body,
                       std::optional<std::string> returns) {
    return make_method(module, cls, method_def(name, doc, std::move(parameters), std::move(returns)), std::move(body));
}

py::object make_class(py::module_& m, const std::string& name, const std::string& doc, std::vector<MethodDef> methods,
                      py::tuple bases) {
    const std::string module_name = m.attr("__name__").cast<std::string>();
    py::dict ns;
    ns["__module__"] = py::str(module_name);
    ns["__qualname__"] = py::str(name);
    ns["__doc__"] = py::str(doc);
    for (MethodDef& method : methods) {
        // Copied first, because the next statement moves the definition away.
        const std::string method_name = method.definition.name;
        ns[py::str(method_name)] = make_method(module_name, name, std::move(method.definition), std::move(method.body));
    }
    py::object cls = new_class(module_name, name, std::move(bases), ns);
    m.attr(name.c_str()) = cls;
    return cls;
}

py::object overriding_method(py::handle self, const char* name, py::handle own_function) {
    py::object bound = py::getattr(self, name);
    PyObject* p = bound.ptr();
    // All three tests are needed: a plain function stored on the instance is no bound method, and
    // a stored bound method may belong to another object.
    if (PyMethod_Check(p) && PyMethod_GET_FUNCTION(p) == own_function.ptr() && PyMethod_GET_SELF(p) == self.ptr())
        return py::object();
    return bound;
}

}  // namespace velmora_alg
