/*
 * Computes the simulated half of each kernel entry and caches it by row. SampleStates::ensure
 * fetches a row, builds its half circuit, passes it to factored_state and stores either the
 * amplitudes or the exception; later calls for that row answer from its status alone.
 * squared_overlap then combines two stored states without running a circuit. Call ensure before
 * state or raise_error: true means the amplitudes are there, false that the exception is.
 */
#include "sample_states.hpp"

#include <array>
#include <stdexcept>

#include "python_ops.hpp"
#include "velmora/state_vector.hpp"

namespace velmora_alg::halvix {

std::vector<velmora::Complex> factored_state(const velmora::Circuit& half, velmora::Qubit n_qubits, bool inverse) {
    const velmora::Circuit circuit = inverse ? half.dagger() : half;
    velmora::StateVector pair(2);
    std::vector<velmora::StateVector> singles;
    singles.reserve(n_qubits - 2);
    for (velmora::Qubit k = 2; k < n_qubits; ++k) singles.emplace_back(1);
    const std::array<velmora::Qubit, 1> first{0};
    for (const velmora::Gate& gate : circuit.gates()) {
        if (gate.max_qubit() < 2) {
            pair.apply(gate);
        } else if (gate.arity() == 1 && gate.controls().empty()) {
            // Each further qubit has its own one-qubit vector, so the gate is rebuilt to act on
            // index 0: a gate on q[5] goes to singles[3].
            singles[gate.qubits()[0] - 2].apply(velmora::Gate(gate.kind(), first, gate.params()));
        } else {
            throw std::logic_error("the feature map entangles a qubit other than q[0] and q[1]");
        }
    }
    std::vector<velmora::Complex> out;
    out.reserve(2 * static_cast<std::size_t>(n_qubits));
    for (const velmora::Complex& a : pair.amplitudes()) out.push_back(a);
    for (const velmora::StateVector& s : singles)
        for (const velmora::Complex& a : s.amplitudes()) out.push_back(a);
    return out;
}

double squared_overlap(const velmora::Complex* a, const velmora::Complex* b, std::size_t width) {
    velmora::Complex amplitude = std::conj(b[0]) * a[0] + std::conj(b[1]) * a[1] + std::conj(b[2]) * a[2] +
                                 std::conj(b[3]) * a[3];
    // The overlap of product states is the product of their factors' overlaps. With width 8 the
    // loop takes k = 4 and 6; with width 4 the pair's overlap is the whole result.
    for (std::size_t k = 4; k + 1 < width; k += 2) amplitude *= std::conj(b[k]) * a[k] + std::conj(b[k + 1]) * a[k + 1];
    return std::norm(amplitude);
}

SampleStates::SampleStates(py::handle samples, Py_ssize_t rows, bool inverse)
    : samples_(py::reinterpret_borrow<py::object>(samples)),
      inverse_(inverse),
      rows_(static_cast<std::size_t>(rows)),
      status_(static_cast<std::size_t>(rows), 0),
      states_(static_cast<std::size_t>(rows)),
      errors_(static_cast<std::size_t>(rows)) {}

py::object SampleStates::row(Py_ssize_t r) {
    py::object& cached = rows_[r];
    if (!cached) {
        const py::object key = checked(PyLong_FromSsize_t(r));
        cached = checked(PyObject_GetItem(samples_.ptr(), key.ptr()));
    }
    return cached;
}

bool SampleStates::ensure(Py_ssize_t r, const QubitSource& q, velmora::Qubit n_qubits) {
    if (status_[r] == 1) return true;
    if (status_[r] == 2) return false;
    try {
        const py::object sample = row(r);
        velmora::Circuit half;
        if (inverse_)
            append_inverse_half(half, q, n_qubits, sample);
        else
            append_forward_half(half, q, n_qubits, sample);
        // Building succeeded, so q[1] exists: n_qubits >= 2.
        states_[r] = factored_state(half, n_qubits, inverse_);
        status_[r] = 1;
        return true;
    } catch (py::error_already_set& e) {
        e.restore();
    } catch (...) {
        // Turns a C++ exception, such as the logic_error from factored_state, into a pending
        // Python error, so both handlers leave the error where the code below collects it.
        py::detail::try_translate_exceptions();
    }
    // Keep the exception object; it is raised again for the entry that needs the row.
    errors_[r] = py::reinterpret_steal<py::object>(PyErr_GetRaisedException());
    status_[r] = 2;
    return false;
}

void SampleStates::raise_error(Py_ssize_t r) const {
    // PyErr_SetRaisedException takes over a reference; the new one keeps errors_[r] alive for
    // further entries that need this row.
    PyErr_SetRaisedException(Py_NewRef(errors_[r].ptr()));
    throw py::error_already_set();
}

}  // namespace velmora_alg::halvix
