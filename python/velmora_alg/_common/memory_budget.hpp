// Refusing work whose memory grows with an argument, before anything of it is
// allocated: an exception instead of an out-of-memory kill.
#pragma once

#include <pybind11/pybind11.h>

namespace velmora_alg {

namespace py = pybind11;

// Raises MemoryError "{what} needs {x} GiB, more than this machine's memory
// allows" when `bytes` exceeds the engine's budget for one request
// (velmora::memory_budget_bytes(): three quarters of the physical memory, or
// of the address-space limit when that is smaller), the share the engine
// also allows a state vector.
void require_memory(double bytes, const char* what);

// How many values numpy.asarray(obj) would hold, found the way numpy finds a
// shape: the lengths of obj, obj[0], obj[0][0], ... multiplied (an array
// counts its size, str and bytes one value). A length or item that raises
// ends the walk with what was found, its error cleared: the conversion
// itself will report it. Lets a module refuse, before scikit-learn or numpy
// converts a caller's sequence, a range or nested list whose array would not
// fit in memory.
double array_values_estimate(py::handle obj);

// require_memory for array_values_estimate(obj) values of `bytes_per_value`
// bytes each. A sequence that numpy converts costs it a Python object and a
// pointer per value on top of the arrays made of it.
void require_array_memory(py::handle obj, double bytes_per_value, const char* what);

}  // namespace velmora_alg
