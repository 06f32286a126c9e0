/*
 * Inspects callers' objects through the C API. Errors raised by their own Python code are passed
 * on as py::error_already_set, while a type mismatch becomes a new TypeError.
 */
#include "arg_checks.hpp"

#include "error_text.hpp"

namespace velmora_alg {

std::string type_name(py::handle obj) {
    std::string name = Py_TYPE(obj.ptr())->tp_name;
    if (name.size() > 200) name.resize(200);
    return name;
}

py::str type_text(py::handle obj) { return str_of(py::type::handle_of(obj)); }

py::str str_of(py::handle obj) {
    PyObject* text = PyObject_Str(obj.ptr());
    if (!text) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(text);
}

bool is_negative_integer(py::handle obj) {
    if (PyLong_CheckExact(obj.ptr()) || PyBool_Check(obj.ptr())) {
        int overflow = 0;
        // An int outside the range of long raises nothing: overflow becomes -1 or 1 and gives the
        // sign. For -10**30 it is -1, so the answer is true without the value.
        const long value = PyLong_AsLongAndOverflow(obj.ptr(), &overflow);
        return overflow < 0 || (overflow == 0 && value < 0);
    }
    const py::int_ zero(0);
    const int below = PyObject_RichCompareBool(obj.ptr(), zero.ptr(), Py_LT);
    if (below < 0) throw py::error_already_set();
    return below == 1;
}

void require_exact_type(py::handle obj, PyTypeObject* expected, const char* name) {
    if (Py_IS_TYPE(obj.ptr(), expected)) return;
    (ErrorText() << "Argument '" << name << "' has incorrect type (expected " << expected->tp_name << ", got "
                 << type_name(obj) << ")")
        .raise(PyExc_TypeError);
}

}  // namespace velmora_alg
