/*
 * Gathers message pieces as Python objects in a list and joins them when the text is requested, so
 * a caller's string is never re-encoded.
 */
#include "error_text.hpp"

#include <string>

namespace velmora_alg {

ErrorText& ErrorText::operator<<(std::string_view utf8) {
    parts_.append(py::str(utf8.data(), utf8.size()));
    return *this;
}

ErrorText& ErrorText::operator<<(py::handle text) {
    parts_.append(text);
    return *this;
}

// The temporary string lives until the full expression ends, after the view's characters were
// copied.
ErrorText& ErrorText::operator<<(long long number) { return *this << std::string_view(std::to_string(number)); }

ErrorText& ErrorText::operator<<(unsigned long long number) {
    return *this << std::string_view(std::to_string(number));
}

py::str ErrorText::text() const { return py::str("").attr("join")(parts_); }

void ErrorText::raise(PyObject* exception_type) const {
    const py::str message = text();
    PyErr_SetObject(exception_type, message.ptr());
    throw py::error_already_set();
}

}  // namespace velmora_alg
