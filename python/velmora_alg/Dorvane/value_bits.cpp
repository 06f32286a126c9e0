/*
 * Turns a classical value into its low n bits by having Python format it in binary and copying the
 * digits from the right end.
 */
#include "value_bits.hpp"

#include <string>

#include "error_text.hpp"

namespace velmora_alg::dorvane {

std::vector<unsigned char> value_bits(py::handle value, size_t n) {
    const py::str binary_format("b");
    PyObject* formatted = PyObject_Format(value.ptr(), binary_format.ptr());
    if (!formatted) throw py::error_already_set();
    const py::str text = py::reinterpret_steal<py::str>(formatted);
    const auto digits = text.cast<std::string>();
    std::vector<unsigned char> bits(n, 0);
    for (size_t i = 0; i < n && i < digits.size(); ++i) {
        // For 6 and n = 4 the text is "110": bits 0 to 2 become 0, 1, 1 and bit 3 keeps its
        // initial 0.
        const char digit = digits[digits.size() - 1 - i];
        if (digit != '0' && digit != '1')
            (ErrorText() << "value must format as a binary number, got '" << text << "'").raise(PyExc_ValueError);
        bits[i] = static_cast<unsigned char>(digit - '0');
    }
    return bits;
}

}  // namespace velmora_alg::dorvane
