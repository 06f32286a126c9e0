#include "argument_sources.hpp"

#include <string>
#include <string_view>

#include "framework_gates.hpp"
#include "python_ops.hpp"

namespace velmora_alg::tarnel {

namespace {

// The built-in min(m) or max(m). A range answers from its ends, in constant
// time, with the values and the error that iterating it would give: the
// built-ins would walk all of a range's elements, which for a range of 2**40
// integers never ends in practice.
py::object extreme(py::handle m, const char* which) {
    if (Py_IS_TYPE(m.ptr(), &PyRange_Type)) {
        if (!truth(m)) {
            const std::string message = std::string(which) + "() iterable argument is empty";
            PyErr_SetString(PyExc_ValueError, message.c_str());
            throw py::error_already_set();
        }
        const bool ascending = compare(py::getattr(m, "step"), py::int_(0), Py_GT);
        const bool want_first = ascending == (std::string_view(which) == "min");
        return item(m, want_first ? 0 : -1);
    }
    return py::module_::import("builtins").attr(which)(m);
}

}  // namespace

PythonArguments::Item PythonArguments::item(int k) const { return velmora_alg::item(q_list_, k); }

velmora::Gate PythonArguments::gate(velmora::GateKind kind, std::initializer_list<Item> items,
                                    std::initializer_list<double> params) const {
    // The items were all read before the factory converts any of them, as the
    // arguments of a Python call are.
    const Item* it = items.begin();
    switch (items.size()) {
        case 1:
            return framework_gate(kind, {it[0]}, params);
        case 2:
            return framework_gate(kind, {it[0], it[1]}, params);
        default:
            return framework_gate(kind, {it[0], it[1], it[2]}, params);
    }
}

velmora::Gate PythonArguments::controlled(const velmora::Gate& g, const Item& control) const {
    const auto controls = framework_controls(control);
    return g.controlled(controls);
}

bool PythonArguments::features_are(long value) const { return compare_bool(n_, py::int_(value), Py_EQ); }

bool PythonArguments::tao_below_min() const { return threshold_below_min(m_, tao_); }

bool PythonArguments::tao_in_middle() const { return threshold_in_middle(m_, tao_); }

bool threshold_below_min(py::handle m, py::handle tao) {
    const py::object smallest = extreme(m, "min");
    return compare(tao, smallest, Py_LT);
}

bool threshold_in_middle(py::handle m, py::handle tao) {
    const py::object smallest = extreme(m, "min");
    if (!compare(tao, smallest, Py_GE)) return false;
    const py::object largest = extreme(m, "max");
    return compare(tao, largest, Py_LT);
}

}  // namespace velmora_alg::tarnel
