/*
 * Maps the caller's code object to a Code through Python equality, and supplies the NameError that
 * comparators raise for codes they reject.
 */
#include "comparison_code.hpp"

#include <array>
#include <utility>

#include "error_text.hpp"
#include "python_ops.hpp"

namespace velmora_alg::dorvane {

Code parse_code(py::handle function) {
    static constexpr std::array<std::pair<const char*, Code>, 6> codes{{
        {"geq", Code::geq}, {"g", Code::g}, {"seq", Code::seq}, {"s", Code::s}, {"eq", Code::eq}, {"neq", Code::neq},
    }};
    for (const auto& [text, code] : codes)
        if (compare(function, py::str(text), Py_EQ)) return code;
    // No exception here, so each comparator chooses when to refuse.
    return Code::unknown;
}

void raise_unrecognized(const char* message) { (ErrorText() << message).raise(PyExc_NameError); }

}  // namespace velmora_alg::dorvane
