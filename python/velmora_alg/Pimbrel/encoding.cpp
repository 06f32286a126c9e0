// The basis transforms, the preparation circuit and its simulation.
#include <cmath>
#include <complex>
#include <numeric>
#include <vector>

#include "convert.hpp"
#include "error_text.hpp"
#include "framework_gates.hpp"
#include "host/without_gil.hpp"
#include "outcome_parsers.hpp"
#include "py_class.hpp"
#include "sparse_encoder.hpp"
#include "toolkit.hpp"
#include "velmora/encode.hpp"
#include "velmora/simulator.hpp"
#include "velmora/state_vector.hpp"

namespace velmora_alg::pimbrel {

namespace {

using Complex = std::complex<double>;

enum class Basis { walsh, fourier };

// The basis a mode names: exactly the string "walsh" or "fourier".
Basis basis_of(py::handle mode) {
    if (PyUnicode_Check(mode.ptr())) {
        if (PyUnicode_CompareWithASCIIString(mode.ptr(), "walsh") == 0) return Basis::walsh;
        if (PyUnicode_CompareWithASCIIString(mode.ptr(), "fourier") == 0) return Basis::fourier;
    }
    (ErrorText() << "mode only support walsh or fourier").raise(PyExc_ValueError);
}

Basis basis_of_instance(py::handle self) { return basis_of(py::getattr(self, "mode")); }

double as_double(py::handle obj) {
    const double value = PyFloat_AsDouble(obj.ptr());
    if (value == -1.0 && PyErr_Occurred()) throw py::error_already_set();
    return value;
}

// √(2^qubits_num): the Walsh transform of any argument is scaled by the
// instance's register size.
double walsh_scale(py::handle self) { return std::sqrt(std::exp2(as_double(py::getattr(self, "qubits_num")))); }

py::array walsh_coefficients(const Collaborators& with, py::handle self, py::handle amp) {
    std::vector<double> values;
    for (py::handle c : py::iter(with.fwht(amp))) values.push_back(as_double(c));
    const double scale = walsh_scale(self);
    py::array_t<double> out(static_cast<py::ssize_t>(values.size()));
    double* o = out.mutable_data();
    for (size_t k = 0; k < values.size(); ++k) o[k] = values[k] / scale;
    return out;
}

py::array fourier_coefficients(const Collaborators& with, py::handle amp) {
    auto out = py::array_t<Complex, py::array::c_style | py::array::forcecast>::ensure(with.fft(amp));
    if (!out) throw py::error_already_set();
    return out;
}

// The selected coefficients as the encoder takes them: real doubles in
// Walsh mode, complex doubles in Fourier mode; one-dimensional, as the
// framework's encoder requires.
std::vector<Complex> encoder_amplitudes(py::handle selected, Basis basis) {
    std::vector<Complex> v;
    if (basis == Basis::walsh) {
        const auto real = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(selected);
        if (!real) throw py::error_already_set();
        if (real.ndim() != 1) throw py::value_error("amplitude_encode needs a one-dimensional vector");
        v.assign(real.data(), real.data() + real.size());
    } else {
        const auto cplx = py::array_t<Complex, py::array::c_style | py::array::forcecast>::ensure(selected);
        if (!cplx) throw py::error_already_set();
        if (cplx.ndim() != 1) throw py::value_error("amplitude_encode needs a one-dimensional vector");
        v.assign(cplx.data(), cplx.data() + cplx.size());
    }
    return v;
}

void normalise(std::vector<Complex>& v) {
    double norm2 = 0.0;
    for (const Complex& x : v) norm2 += std::norm(x);
    const double norm = std::sqrt(norm2);
    for (Complex& x : v) x /= norm;
}

velmora::RunResult run_exact(const velmora::Program& program) {
    constexpr std::int64_t shots = 1000;   // no measurement: the probabilities are exact whatever the count
    velmora::Simulator simulator;
    // Small runs take microseconds; handing the GIL over would cost more.
    if (program.width() <= 10 && program.circuit().size() <= 1000) return simulator.run(program, shots);
    return velmora::host::without_gil([&] { return simulator.run(program, shots); });
}

// An argument longer than any state this machine could hold is refused
// before fwht or fft start on it (fwht would run for days on a long range).
void refuse_oversized(py::handle amp) {
    const Py_ssize_t length = PyObject_LengthHint(amp.ptr(), 0);
    if (length < 0) throw py::error_already_set();
    velmora::Qubit width = 0;
    while (width < 63 && (velmora::Index{1} << width) < static_cast<velmora::Index>(length)) ++width;
    velmora::check_state_fits(width);
}

}  // namespace

py::array transform(const Collaborators& with, py::handle self, py::handle amp) {
    const Basis basis = basis_of_instance(self);
    refuse_oversized(amp);
    return basis == Basis::walsh ? walsh_coefficients(with, self, amp) : fourier_coefficients(with, amp);
}

velmora::Circuit preparation_circuit(const Collaborators& with, py::handle self, py::handle qubits) {
    const py::object amp = py::getattr(self, "amp");
    py::object coefficients;
    if (const py::object method = overriding_method(self, "Transform", with.transform_method))
        coefficients = method(amp);
    else
        coefficients = transform(with, self, amp);
    const py::object cut = py::getattr(self, "cut");
    py::object selected;
    if (const py::object method = overriding_method(self, "select_top_n_complex_numbers", with.select_method))
        selected = method(coefficients, cut);
    else
        selected = keep_largest(coefficients, cut);

    const Basis basis = basis_of_instance(self);
    std::vector<Complex> v = encoder_amplitudes(selected, basis);
    normalise(v);
    const std::vector<velmora::Qubit> register_qubits = velmora::bind::to_qubits(qubits);
    velmora::Circuit circuit =
        velmora::host::without_gil([&] { return velmora::amplitude_encode(register_qubits, v); });
    if (basis == Basis::walsh) {
        for (py::handle q : py::iter(py::reinterpret_borrow<py::object>(qubits)))
            circuit.append(framework_gate(velmora::GateKind::H, {q}));
    } else {
        circuit.append(fourier_circuit(qubits, true));
    }
    return circuit;
}

py::list simulated_probabilities(const Collaborators& with, py::handle self) {
    const velmora::Qubit n = velmora::bind::to_qubit(py::getattr(self, "qubits_num"), "number of qubits");
    // Refused here, before the qubit list and the circuit grow with n.
    velmora::check_state_fits(n);
    velmora::Program program(n);
    std::vector<velmora::Qubit> register_qubits(n);
    std::iota(register_qubits.begin(), register_qubits.end(), velmora::Qubit{0});
    py::list qubit_list;
    for (velmora::Qubit q : register_qubits) qubit_list.append(py::int_(q));

    if (const py::object method = overriding_method(self, "quantum_cir", with.circuit_method)) {
        // Whatever the override returns is appended as QProg << item appends it.
        const py::object prog = py::cast(velmora::Program(n));
        const py::object circuit = method(qubit_list);
        PyObject* appended = PyNumber_Lshift(prog.ptr(), circuit.ptr());
        if (!appended) throw py::error_already_set();
        program = py::reinterpret_steal<py::object>(appended).cast<velmora::Program>();
    } else {
        program.append(preparation_circuit(with, self, qubit_list));
    }

    const velmora::RunResult result = run_exact(program);
    const std::vector<double> probs = result.prob_list(register_qubits);
    py::list outcome(probs.size());
    for (size_t k = 0; k < probs.size(); ++k) outcome[k] = py::float_(probs[k]);
    return parse_result_list(outcome, qubit_list, py::int_(-1));
}

}  // namespace velmora_alg::pimbrel
