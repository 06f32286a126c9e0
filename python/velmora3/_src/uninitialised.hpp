// Instances whose __init__ never ran: `QGate.__new__(QGate)`, or one made
// through a base's __new__. pybind11 hands such an instance to a method as
// freshly allocated, unconstructed storage (its "lazy allocation" of missing
// values); reading it is undefined behaviour. Every bound class of the
// framework and of the algorithm modules routes that allocation here instead,
// so the method raises TypeError.
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <typeinfo>

namespace velmora::bind {

namespace py = pybind11;

// Call once, right after binding T as the Python class `python_name`.
template <class T>
void refuse_uninitialised(const char* python_name) {
    static const std::string message = std::string(python_name) +
                                       " object is not initialised (its __init__ never ran); create it by calling " +
                                       python_name + "(...) or a factory";
    auto* info = py::detail::get_type_info(typeid(T));
    if (!info) throw std::logic_error("refuse_uninitialised: the type is not bound");
    info->operator_new = [](size_t) -> void* { throw py::type_error(message); };
}

}  // namespace velmora::bind
