// The bits of a classical value that steer the integer carry chains.
#pragma once

#include <pybind11/pybind11.h>

#include <vector>

namespace velmora_alg::dorvane {

namespace py = pybind11;

// Bits 0 .. n-1 of `value`, least significant first, read from the text of
// "{:b}".format(value) padded with "0" to n characters (a longer text is not
// cut; its last n digits are read). The format is the interpreter's: a float,
// even 2.0, is refused with its ValueError. A text that is not made of binary
// digits (a __format__ of the caller's) raises ValueError.
std::vector<unsigned char> value_bits(py::handle value, size_t n);

}  // namespace velmora_alg::dorvane
