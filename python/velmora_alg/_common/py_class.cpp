#include "py_class.hpp"

namespace velmora_alg {

py::object make_class(py::module_& m, const std::string& name, const std::string& doc, std::vector<MethodDef> methods,
                      py::tuple bases) {
    const py::str module_name = m.attr("__name__");
    py::dict ns;
    ns["__module__"] = module_name;
    ns["__qualname__"] = py::str(name);
    ns["__doc__"] = py::str(doc);
    for (MethodDef& method : methods) {
        FunctionDef& def = method.definition;
        if (def.qualname.empty()) def.qualname = name + "." + def.name;
        if (def.module.empty()) def.module = module_name.cast<std::string>();
        const std::string method_name = def.name;
        ns[py::str(method_name)] = make_function(std::move(def), std::move(method.body));
    }
    PyObject* created = PyObject_CallFunctionObjArgs(reinterpret_cast<PyObject*>(&PyType_Type), py::str(name).ptr(),
                                                     bases.ptr(), ns.ptr(), nullptr);
    if (!created) throw py::error_already_set();
    py::object cls = py::reinterpret_steal<py::object>(created);
    m.attr(name.c_str()) = cls;
    return cls;
}

py::object overriding_method(py::handle self, const char* name, py::handle own_function) {
    py::object bound = py::getattr(self, name);
    PyObject* p = bound.ptr();
    if (PyMethod_Check(p) && PyMethod_GET_FUNCTION(p) == own_function.ptr() && PyMethod_GET_SELF(p) == self.ptr())
        return py::object();
    return bound;
}

}  // namespace velmora_alg
