// The comparison codes that select what a comparator writes into its result
// qubit: x compared with y (the classical value or the second register).
#pragma once

#include <pybind11/pybind11.h>

#include <initializer_list>

namespace velmora_alg::dorvane {

namespace py = pybind11;

enum class Code {
    geq,      // "geq": x >= y
    g,        // "g":   x > y
    seq,      // "seq": x <= y
    s,        // "s":   x < y
    eq,       // "eq":  x == y
    neq,      // "neq": x != y
    unknown,  // anything else
};

// The first code string that `function == code` holds for, tried in the
// order above, each comparison as the interpreter makes it (an object with
// its own __eq__ decides for itself; its errors propagate).
Code parse_code(py::handle function);

inline bool is_one_of(Code code, std::initializer_list<Code> codes) {
    for (Code c : codes)
        if (c == code) return true;
    return false;
}

// "s", "seq" and "neq": the complements of "geq", "g" and "eq".
inline bool is_complement(Code code) { return is_one_of(code, {Code::s, Code::seq, Code::neq}); }

// NameError with `message`.
[[noreturn]] void raise_unrecognized(const char* message);

}  // namespace velmora_alg::dorvane
