// Exception messages assembled as Python text, so that pieces taken from the
// caller's objects (str() of a value, format() of a key) reach the message
// exactly, even when they hold characters that UTF-8 cannot carry (lone
// surrogates).
#pragma once

#include <pybind11/pybind11.h>

#include <string_view>

namespace velmora_alg {

namespace py = pybind11;

class ErrorText {
public:
    ErrorText& operator<<(std::string_view utf8);   // fixed text, UTF-8
    ErrorText& operator<<(py::handle text);         // a Python str, inserted as it is
    ErrorText& operator<<(long long number);        // decimal digits
    ErrorText& operator<<(unsigned long long number);
    ErrorText& operator<<(long number) { return *this << static_cast<long long>(number); }
    ErrorText& operator<<(unsigned long number) { return *this << static_cast<unsigned long long>(number); }
    ErrorText& operator<<(int number) { return *this << static_cast<long long>(number); }

    py::str text() const;

    // Sets `exception_type` with the text as its single argument and throws
    // py::error_already_set, which pybind11 and our callables turn back into
    // the pending Python exception.
    [[noreturn]] void raise(PyObject* exception_type) const;

private:
    py::list parts_;
};

}  // namespace velmora_alg
