#include "holder.hpp"

#include "convert.hpp"
#include "framework_gates.hpp"
#include "python_ops.hpp"
#include "velmora/program.hpp"
#include "velmora/state_vector.hpp"

namespace velmora_alg::tarnel {

namespace {

constexpr int preliminary_shots = 1000;

}  // namespace

void init_machine(py::handle self, py::handle cpuqvm_class, py::handle q_bit_count) {
    py::setattr(self, "machine", cpuqvm_class());
    const velmora::Qubit n = velmora::bind::to_qubit(q_bit_count, "number of qubits");
    // The list names the qubits of a state this holder's simulator is to run:
    // one too large to simulate is refused before a list of that length exists.
    try {
        velmora::check_state_fits(n);
    } catch (const std::length_error& e) {
        throw py::value_error(e.what());
    }
    py::list q_list(n);
    for (velmora::Qubit q = 0; q < n; ++q) PyList_SET_ITEM(q_list.ptr(), q, checked(PyLong_FromUnsignedLong(q)).release().ptr());
    py::setattr(self, "q_list", q_list);
}

py::object preliminary_run(py::handle qm) {
    velmora::Program prog;
    const py::object first = item(py::getattr(qm, "q_list"), 0);
    prog.append(framework_gate(velmora::GateKind::I, {first}));
    const py::object prog_obj = py::cast(std::move(prog));
    return py::getattr(qm, "machine").attr("run")(prog_obj, preliminary_shots);
}

py::object measurement_program(py::handle measure_factory, py::handle q_list, py::handle c_list) {
    const py::object prog = py::cast(velmora::Program());
    const py::object measurements = measure_factory(q_list, c_list);
    return checked(PyNumber_Lshift(prog.ptr(), measurements.ptr()));
}

}  // namespace velmora_alg::tarnel
