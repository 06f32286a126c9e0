// The simulator holder _QMachine and the two small programs around a run:
// the preliminary run _init_cir and the measurement program _measure_cir.
#pragma once

#include <pybind11/pybind11.h>

namespace velmora_alg::tarnel {

namespace py = pybind11;

// _QMachine.__init__: self.machine = CPUQVM(); self.q_list = [0, ..., q_bit_count - 1].
// q_bit_count is converted as QProg(q_bit_count) converts it; a count whose
// state the engine could not hold is refused (ValueError) before the list is
// built. c_bit_count is not read.
void init_machine(py::handle self, py::handle cpuqvm_class, py::handle q_bit_count);

// _init_cir: runs a program holding I(qm.q_list[0]) on qm.machine with 1000
// shots and returns what run() returns.
py::object preliminary_run(py::handle qm);

// _measure_cir: a new QProg holding measure(q_list, c_list), made by the
// framework's own measure factory.
py::object measurement_program(py::handle measure_factory, py::handle q_list, py::handle c_list);

}  // namespace velmora_alg::tarnel
