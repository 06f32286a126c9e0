// The two-qubit encoding of a sample (H layer, Y rotations, CZ, X rotations in
// reverse order of the values) and the fidelity of two encoded samples.
#pragma once

#include <pybind11/pybind11.h>

#include <array>

#include "velmora/circuit.hpp"
#include "velmora/state_vector.hpp"

namespace velmora_alg::wendix {

namespace py = pybind11;

// The two feature values of a sample, as rotation angles in radians.
struct SampleAngles {
    double first;
    double second;
};

// sample[0] then sample[1], each read with the interpreter's indexing and
// converted as the framework's RY converts an angle; their errors propagate
// (IndexError for a sample with one value, TypeError for one that cannot be
// indexed or a value that is no real number).
SampleAngles read_sample(py::handle sample);

// cir_real(qb, cs): H on every element of qb (iterated), RY(qb[i], cs[i]) for
// i < n = len(qb), CZ(qb[0], qb[1]), RX(qb[i], cs[n-1-i]). Indexing, lengths
// and conversions are the interpreter's and the framework's, with their
// errors, in that order. MemoryError before anything is built when the 3n + 1
// gates cannot fit in memory.
velmora::Circuit encoding_circuit(py::handle qb, py::handle cs);

// The seven gates of cir_real([0, 1], [first, second]).
velmora::Circuit encoding_circuit(SampleAngles angles);

// The encoded state of a sample on qubits 0 and 1, amplitudes indexed by the
// outcome value (qubit 0 least significant).
using EncodedState = std::array<velmora::Complex, 4>;

// Simulates encoding_circuit(angles) from |00> on `work`, a two-qubit state
// that is reset first; allocates nothing.
EncodedState encoded_state(SampleAngles angles, velmora::StateVector& work);

// Whether every amplitude is finite (angles of NaN or infinity give NaN ones).
bool is_finite(const EncodedState& state);

// |<y|x>|^2 of two encoded states.
double overlap_fidelity(const EncodedState& x, const EncodedState& y);

// dist's own run: a new simulator runs QProg(2) << encoding(x) <<
// encoding(y).dagger() with 1000 shots; the outcome dictionary of qubits
// [0, 1] goes through the toolkit's parse_quantum_result_dict (select_max
// -1), and the value under "00" is returned. The toolkit's errors propagate
// (ValueError "测量概率总和为nan，…" for non-finite angles).
py::object validated_fidelity(SampleAngles x, SampleAngles y);

// The same run for circuits that the caller's own cir_real built: `prog` is a
// QProg object to which they were appended.
py::object validated_fidelity(py::handle prog, py::handle qubit_list);

}  // namespace velmora_alg::wendix
