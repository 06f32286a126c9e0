// velmora_alg.QAOA.olvenn: deterministic Dicke and W state preparation
// (Bärtschi and Eidenbenz, 2019): X on the last k qubits, then split-and-
// cyclic-shift blocks SCS_{m,t} for m = n, n-1, ..., 2, O(k·n) gates in all.
#include <pybind11/pybind11.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "arg_checks.hpp"
#include "circuit_limits.hpp"
#include "convert.hpp"
#include "error_text.hpp"
#include "py_function.hpp"
#include "python_ops.hpp"
#include "velmora/circuit.hpp"

namespace py = pybind11;

namespace velmora_alg::olvenn {

namespace {

constexpr const char* module_doc = R"doc(Dicke and W state preparation.

    prepare_dicke_state(q_list, k, compress=True)
    linear_w_state(q_list, compress=True)

Both return a new QCircuit that turns |0...0> of the listed qubits into the
Dicke state D_n^(k) -- the equal superposition of all n-bit strings with k
ones, every amplitude real and positive -- or the W state D_n^(1). The
circuits are the deterministic construction of Bärtschi and Eidenbenz (2019):
X on the last k listed qubits, then n - 1 split-and-cyclic-shift blocks made
of CNOTs and (doubly) controlled RY rotations, O(k·n) gates and O(n) depth.
)doc";

constexpr const char* compress_text = R"doc(    compress: True (default) leaves out what the start from |0...0> makes
        idle: the rotations of a block for ones-counts that cannot reach it,
        the first CNOT of a rotation whose control qubit is still |0>, and the
        controls that are certainly 1 there. The circuit is then shorter
        (the W state takes 2n - 1 gates instead of 3n - 2) and prepares the
        state only from |0...0>. False gives the full construction, in which
        the blocks after the X layer form the unitary U_{n,k} that maps every
        |0...01...1> with at most k ones to the Dicke state of that weight.
        Any object is read by its truth value.)doc";

constexpr const char* dicke_doc_head = R"doc(prepare_dicke_state(q_list, k, compress=True)

A new QCircuit preparing, from |0...0> of the listed qubits, the Dicke state
D_n^(k): the equal superposition, with real positive amplitudes
1/sqrt(C(n, k)), of the n-bit strings with exactly k ones (n = len(q_list)).

Parameters:
    q_list: the qubits, a non-empty sequence (list, tuple, numpy array) of
        distinct qubit indices as the framework's gate factories take them.
    k: the number of ones, an integer with 0 <= k <= n (k = 0 gives an empty
        circuit, k = n the X gates only).
)doc";

constexpr const char* dicke_doc_tail = R"doc(

Returns:
    QCircuit: X on the last k listed qubits, then the blocks, about 3·k·n
    gates (fewer with compress).

Raises:
    TypeError: q_list not a sequence (a str included), k not an integer, an
        element that is not a qubit index (the framework's message).
    ValueError: an empty q_list, k < 0, k > n, a qubit listed twice, an index
        the framework refuses, more than 1048576 qubits or a circuit above
        4194304 gates.

Example:
    >>> from velmora3.quantum_info import StateVector
    >>> amps = StateVector(3).evolve(prepare_dicke_state([0, 1, 2], 2)).ndarray()
    >>> [i for i in range(8) if abs(amps[i]) > 1e-9]    # 011, 101, 110
    [3, 5, 6]
)doc";

constexpr const char* w_doc_head = R"doc(linear_w_state(q_list, compress=True)

A new QCircuit preparing, from |0...0> of the listed qubits, the W state
(|10...0> + |01...0> + ... + |0...01>) / sqrt(n): prepare_dicke_state with
k = 1, a linear chain of blocks (depth O(n)).

Parameters:
    q_list: the qubits, a non-empty sequence of distinct qubit indices.
)doc";

constexpr const char* w_doc_tail = R"doc(

Returns:
    QCircuit: X on the last listed qubit, then one block per further qubit.

Raises:
    TypeError: q_list not a sequence, an element that is not a qubit index.
    ValueError: an empty q_list, a qubit listed twice, an index the framework
        refuses.

Example:
    >>> from velmora3.quantum_info import StateVector
    >>> StateVector(2).evolve(linear_w_state([0, 1])).ndarray().real.round(4)
    array([0.    , 0.7071, 0.7071, 0.    ])
)doc";

std::string dicke_doc() { return std::string(dicke_doc_head) + compress_text + dicke_doc_tail; }
std::string w_doc() { return std::string(w_doc_head) + compress_text + w_doc_tail; }

// The listed qubits as engine indices, each converted as the framework's
// factories convert it; refused when empty or when one repeats (a repeated
// qubit would make some blocks act on the wrong state without any error).
std::vector<velmora::Qubit> listed_qubits(py::handle q_list) {
    if (PyUnicode_Check(q_list.ptr()) || PyBytes_Check(q_list.ptr()) || !PySequence_Check(q_list.ptr()) ||
        PyDict_Check(q_list.ptr()))
        (ErrorText() << "q_list must be a sequence of qubit indices, not " << type_name(q_list)).raise(PyExc_TypeError);
    const size_t n = length(q_list);
    if (n == 0) throw py::value_error("q_list must list at least one qubit");
    require_list_length(n, "q_list");
    std::vector<velmora::Qubit> qubits;
    qubits.reserve(n);
    for (size_t j = 0; j < n; ++j) {
        const py::object element = checked(PySequence_GetItem(q_list.ptr(), static_cast<Py_ssize_t>(j)));
        qubits.push_back(velmora::bind::to_qubit(element));
    }
    std::vector<velmora::Qubit> sorted = qubits;
    std::sort(sorted.begin(), sorted.end());
    const auto repeated = std::adjacent_find(sorted.begin(), sorted.end());
    if (repeated != sorted.end())
        (ErrorText() << "q_list lists qubit " << static_cast<unsigned long long>(*repeated) << " more than once")
            .raise(PyExc_ValueError);
    return qubits;
}

// k as a number of ones for n qubits: an integer (bool and numpy integers
// included, never a float) in [0, n].
size_t ones_count(py::handle k, size_t n) {
    if (PyFloat_Check(k.ptr()) || !PyIndex_Check(k.ptr()))
        (ErrorText() << "k must be an integer, not " << type_name(k)).raise(PyExc_TypeError);
    const py::object value = checked(PyNumber_Index(k.ptr()));
    if (compare(value, py::int_(0), Py_LT))
        (ErrorText() << "k must be at least 0, got " << str_of(value)).raise(PyExc_ValueError);
    if (compare(value, py::int_(n), Py_GT))
        (ErrorText() << "k must be at most the number of qubits " << static_cast<unsigned long long>(n) << ", got "
                     << str_of(value))
            .raise(PyExc_ValueError);
    return value.cast<size_t>();
}

// Gates of the full construction: k X gates, then three gates per rotation,
// t = min(k, m - 1) rotations in block m.
unsigned long long full_gate_count(unsigned long long n, unsigned long long k) {
    unsigned long long rotations = 0;
    for (unsigned long long m = 2; m <= n; ++m) rotations += std::min(k, m - 1);
    return k + 3 * rotations;
}

// The blocks, positions counted 1..n as in the construction (position p is
// qubits[p - 1]). Block m acts on positions m - t .. m; on the states that
// reach it, the number w of ones among positions 1..m lies in [lo, hi], and
// those ones sit at the bottom of that range. Rotation l of the block splits
// off the weight-l input: sqrt(l/m) stays, sqrt((m-l)/m) moves its top one
// up by a position.
velmora::Circuit dicke_circuit(const std::vector<velmora::Qubit>& qubits, size_t k, bool compress) {
    const size_t n = qubits.size();
    require_gate_budget(full_gate_count(n, k), "the Dicke state circuit");
    auto at = [&](size_t position) { return qubits[position - 1]; };
    velmora::Circuit circuit;
    for (size_t p = n - k + 1; p <= n; ++p) {
        const velmora::Qubit q = at(p);
        circuit.append(velmora::Gate(velmora::GateKind::X, std::span(&q, 1)));
    }
    for (size_t m = n; m >= 2; --m) {
        const size_t t = std::min(k, m - 1);
        const size_t lo = k > n - m ? k - (n - m) : 0;
        const size_t hi = std::min(k, m);
        for (size_t l = 1; l <= t; ++l) {
            if (compress && (l < lo || l > hi)) continue;   // no reachable input of weight l
            const velmora::Qubit top = at(m - l), bottom = at(m);
            const std::array<velmora::Qubit, 2> cnot{top, bottom};
            // Without inputs of weight above l the top qubit is still 0 here.
            if (!compress || hi != l) circuit.append(velmora::Gate(velmora::GateKind::CNOT, cnot));
            const double angle = 2.0 * std::acos(std::sqrt(static_cast<double>(l) / static_cast<double>(m)));
            std::array<velmora::Qubit, 2> controls{};
            size_t n_controls = 0;
            // The bottom control is certain when weight l is the only input.
            if (!compress || lo != l || hi != l) controls[n_controls++] = bottom;
            // The second control only rules out inputs of weight 1 .. l-1.
            if (l >= 2 && (!compress || lo != l)) controls[n_controls++] = at(m - l + 1);
            velmora::Gate rotation(velmora::GateKind::RY, std::span(&top, 1), std::span(&angle, 1));
            if (n_controls == 0)
                circuit.append(std::move(rotation));
            else
                circuit.append(rotation.controlled(std::span(controls.data(), n_controls)));
            circuit.append(velmora::Gate(velmora::GateKind::CNOT, cnot));
        }
    }
    return circuit;
}

}  // namespace

}  // namespace velmora_alg::olvenn

PYBIND11_MODULE(olvenn, m) {
    using namespace velmora_alg;
    using namespace velmora_alg::olvenn;
    m.doc() = module_doc;
    py::module_::import("velmora3.core");   // QCircuit, the type of the results
    def_function(m,
                 function_def("prepare_dicke_state", dicke_doc(),
                              {Parameter::required("q_list"), Parameter::required("k"),
                               Parameter::with_default("compress", py::bool_(true))}),
                 [](BoundArguments a) {
                     const auto qubits = listed_qubits(a[0]);
                     const size_t k = ones_count(a[1], qubits.size());
                     return py::cast(dicke_circuit(qubits, k, truth(a[2])));
                 });
    def_function(m,
                 function_def("linear_w_state", w_doc(),
                              {Parameter::required("q_list"), Parameter::with_default("compress", py::bool_(true))}),
                 [](BoundArguments a) { return py::cast(dicke_circuit(listed_qubits(a[0]), 1, truth(a[1]))); });
}
