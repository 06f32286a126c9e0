// The parts of the velmora3.core module, each bound in its own file.
#pragma once

#include <pybind11/pybind11.h>

namespace velmora::bind {

void bind_gates(pybind11::module_& m);
void bind_circuits(pybind11::module_& m);
void bind_simulator(pybind11::module_& m);
void bind_encoder(pybind11::module_& m);

}  // namespace velmora::bind
