// velmora_alg.Ostrel.Ostrel: variational singular value decomposition. The
// class SVD keeps its state as ordinary instance attributes (numpy arrays and
// numbers, read with Python semantics); the loss and the singular vectors are
// simulated through the engine.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "Ostrel_docs.hpp"
#include "ansatz.hpp"
#include "finite_checks.hpp"
#include "host/without_gil.hpp"
#include "module_imports.hpp"
#include "outcome_parsers.hpp"
#include "py_class.hpp"
#include "python_ops.hpp"
#include "velmora/state_vector.hpp"

namespace py = pybind11;

namespace velmora_alg::ostrel {

namespace {

namespace docs = ostrel_docs;
using velmora::Qubit;

// A register size read from an attribute (q0, q1), for the engine.
Qubit register_size(py::handle value) {
    // Goes through __index__, so Python and numpy integers are accepted while a float raises
    // TypeError instead of being truncated.
    const py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
    if (!index) throw py::error_already_set();
    const long long n = PyLong_AsLongLong(index.ptr());
    // -1 is both a possible value and the error marker, so only a pending exception tells them
    // apart; a genuine -1 is refused by the range test.
    if (n == -1 && PyErr_Occurred()) throw py::error_already_set();
    if (n < 0 || n > static_cast<long long>(velmora::max_qubit_index))
        throw py::value_error("register size out of range: " + std::to_string(n));
    return static_cast<Qubit>(n);
}

// Half-open, [from, to), and empty when the two are equal, as for a matrix side of length 1 that
// needs no qubits.
std::vector<Qubit> qubit_range(Qubit from, Qubit to) {
    std::vector<Qubit> qubits;
    for (Qubit q = from; q < to; ++q) qubits.push_back(q);
    return qubits;
}

py::list as_list(const std::vector<Qubit>& qubits) {
    py::list list;
    for (Qubit q : qubits) list.append(py::int_(q));
    return list;
}

// sequence[start:stop] with the interpreter's slicing (None for an open end).
py::object slice_of(py::handle sequence, py::handle start, py::handle stop) {
    // Python slicing clips bounds past the end, so a parameter vector that is too short yields a
    // shorter slice here rather than an error.
    const py::object bounds = checked(PySlice_New(start.ptr(), stop.ptr(), nullptr));
    return checked(PyObject_GetItem(sequence.ptr(), bounds.ptr()));
}

bool equals(py::handle a, const char* text) { return compare(a, py::str(text), Py_EQ); }

// The real parts of a state's amplitudes as a float array of the given shape.
py::array_t<double> real_parts(const velmora::StateVector& state, std::vector<py::ssize_t> shape) {
    // The loop writes one double per amplitude with no bounds check, so the product of shape must
    // equal the number of amplitudes. Imaginary parts are dropped.
    py::array_t<double> out(shape);
    double* data = out.mutable_data();
    const auto amplitudes = state.amplitudes();
    for (size_t k = 0; k < amplitudes.size(); ++k) data[k] = amplitudes[k].real();
    return out;
}

constexpr const char* unnormalisable =
    "the matrix cannot be normalised: it is all zeros or has entries that are not finite";

// q_matrix.flatten() / normal_value, as the complex vector the encoder takes.
std::vector<std::complex<double>> encoded_vector(py::handle self) {
    const py::object flat = self.attr("q_matrix").attr("flatten")(), norm = self.attr("normal_value");
    // Tested before the division, since numpy would answer a zero norm with NaN or infinity
    // entries rather than an exception.
    if (norm.equal(py::int_(0))) throw py::value_error(unnormalisable);
    const py::object scaled = flat / norm;
    const auto v = py::array_t<std::complex<double>, py::array::c_style | py::array::forcecast>::ensure(scaled);
    if (!v) throw py::error_already_set();
    std::vector<std::complex<double>> values(v.data(), v.data() + v.size());
    const bool finite = std::all_of(values.begin(), values.end(),
                                    [](std::complex<double> z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); });
    if (!finite) throw py::value_error(unnormalisable);
    return values;
}

// Fixes how the flat parameter vector is split: row angles in [0, q0 * depth), column angles from
// there to (q0 + q1) * depth. A 4 x 4 matrix at depth 8 gives 0 to 16 and 16 to 32.
struct Registers {
    Qubit q0, q1;
    py::object depth;      // iter_depth, as stored
    py::object row_end;    // q0 * depth
    py::object column_end; // (q0 + q1) * depth

    // Members are initialised in declaration order, and row_end and column_end are computed from
    // q0, q1 and depth, so those three must stay declared first.
    explicit Registers(py::handle self)
        : q0(register_size(self.attr("q0"))),
          q1(register_size(self.attr("q1"))),
          depth(self.attr("iter_depth")),
          row_end(py::int_(q0) * depth),
          column_end(py::int_(q0 + q1) * depth) {
        if (q0 + q1 > velmora::max_qubit_index) throw py::value_error("too many qubits for one register pair");
    }
};

// The encoded matrix: amplitude Q[r, c] / |Q| on row-register value r and
// column-register value c. This is the state the amplitude encoder's circuit
// prepares from |0...0>; the simulation starts from it directly, since that
// circuit (about 2^(q0+q1) gates) would cost more than the rest of the loss.
velmora::StateVector encoded_state(py::handle self, const Registers& r) {
    const auto vector = encoded_vector(self);
    const size_t size = size_t{1} << (r.q0 + r.q1);
    if (vector.size() != size)
        throw py::value_error("q_matrix must hold 2^(q0 + q1) = " + std::to_string(size) + " entries, got " +
                              std::to_string(vector.size()));
    double norm2 = 0.0;
    for (const auto& a : vector) norm2 += std::norm(a);
    // Written as a negated <= so that a NaN norm fails as well. The test catches a normal_value
    // that no longer belongs to q_matrix, both being ordinary attributes that can be replaced.
    if (!(std::abs(std::sqrt(norm2) - 1.0) <= 1e-8))
        throw py::value_error("the normalised matrix must have norm 1, got " + std::to_string(std::sqrt(norm2)));
    velmora::StateVector state(r.q0 + r.q1);
    const auto amplitudes = state.amplitudes();
    const size_t column_mask = (size_t{1} << r.q1) - 1;
    // Flattening puts the column in the low bits, while the state keeps the row there. With q0 = 1
    // and q1 = 2, entry k = 6 is row 1, column 2 and goes to amplitude 1 | (2 << 1) = 5. Every
    // index is hit exactly once, so nothing of the initial state remains.
    for (size_t k = 0; k < size; ++k) amplitudes[(k >> r.q1) | ((k & column_mask) << r.q0)] = vector[k];
    return state;
}

// The encoded matrix after the row and the column ansatz.
velmora::StateVector trained_state(py::handle self, py::handle ls, const Registers& r) {
    velmora::StateVector state = encoded_state(self, r);
    const py::object row_angles = slice_of(ls, py::none(), r.row_end);
    const py::object column_angles = slice_of(ls, r.row_end, r.column_end);
    // Only the angles the circuits read: entries past them are never used.
    require_finite_array(row_angles, "ls");
    require_finite_array(column_angles, "ls");
    // The row circuit acts on qubits 0 to q0 - 1 and the column circuit on the q1 qubits after
    // them, matching the layout encoded_state sets up.
    velmora::Circuit circuit = ansatz_circuit(as_list(qubit_range(0, r.q0)), row_angles, r.depth);
    circuit.append(ansatz_circuit(as_list(qubit_range(r.q0, r.q0 + r.q1)), column_angles, r.depth));
    velmora::host::without_gil_if(velmora::host::long_engine_work(state.n_qubits(), circuit.size()),
                                  [&] { state.apply(circuit); });
    return state;
}

// Measures how far the two ansatz circuits are from diagonalising the matrix: one minus the
// probability that row and column registers read the same value. A false return_type gives the
// real amplitudes and the position of the largest one instead.
py::object loss(const py::module_& np, py::handle self, py::handle ls, py::handle return_type) {
    const Registers r(self);
    const velmora::StateVector state = trained_state(self, ls, r);
    const std::vector<double> probs = state.probabilities();
    // Listed row register first, so the outcome index is row + 2^q0 * column.
    py::list outcome;
    for (double p : probs) outcome.append(py::float_(p));
    parse_result_list(outcome, as_list(qubit_range(0, r.q0 + r.q1)), py::int_(-1));
    const size_t rows = size_t{1} << r.q0, columns = size_t{1} << r.q1;
    double same = 0.0;
    // Outcome k * rows + k has both registers equal to k; with 4 rows, k = 2 is outcome 10.
    // Stopping at the shorter side keeps k valid in both registers of a non-square matrix.
    for (size_t k = 0; k < std::min(rows, columns); ++k) same += probs[k * rows + k];
    const int truthy = PyObject_IsTrue(return_type.ptr());
    if (truthy < 0) throw py::error_already_set();
    if (truthy) return py::float_(1.0 - same);
    const py::array_t<double> phase =
        real_parts(state, {static_cast<py::ssize_t>(columns), static_cast<py::ssize_t>(rows)});
    // The array is indexed [column, row], so argmax returns the flat index column * 2^q0 + row.
    // max_eig relies on this when it takes max_index modulo 2^q0.
    return py::make_tuple(phase, np.attr("argmax")(np.attr("abs")(phase)));
}

// Reads a singular vector out of a trained circuit by preparing the basis state of the chosen
// index and running the ansatz backwards; the real amplitudes are the vector, of length 2^q0 for
// "0" or 2^q1 for "1".
py::object max_eig(py::handle self, py::handle return_mat, py::handle par, py::handle max_index) {
    const Registers r(self);
    PyObject* remainder = PyNumber_Remainder(max_index.ptr(), (py::int_(1) << py::int_(r.q0)).ptr());
    if (!remainder) throw py::error_already_set();
    const py::object index = py::reinterpret_steal<py::object>(remainder);
    PyObject* formatted = PyObject_Format(index.ptr(), py::str("b").ptr());
    if (!formatted) throw py::error_already_set();
    const py::str binary = py::reinterpret_steal<py::str>(formatted);
    const bool row = equals(return_mat, "0");
    // The comparison is with strings, so any other value, the integer 0 included, returns None.
    if (!row && !equals(return_mat, "1")) return py::none();
    const Qubit n = row ? r.q0 : r.q1;
    const std::string bits = py::str(binary.attr("rjust")(n, "0"));
    velmora::Circuit circuit;
    // Bit j is counted from the right end of the string, so index 2 on two qubits is "10" and
    // flips qubit 1. Only the lowest n bits are read when the string is longer than the register.
    for (Qubit j = 0; j < n; ++j)
        if (bits[bits.size() - 1 - j] == '1') circuit.append(velmora::Gate(velmora::GateKind::X, std::span(&j, 1)));
    const py::object angles = row ? slice_of(par, py::none(), r.row_end) : slice_of(par, r.row_end, r.column_end);
    require_finite_array(angles, "par");   // the angles this register's circuit reads, and no others
    // The register is simulated on its own, so even the column ansatz sits on qubits 0 to n - 1
    // here, unlike in trained_state. The angle slices are the same as there.
    circuit.append(ansatz_circuit(as_list(qubit_range(0, n)), angles, r.depth).dagger());
    velmora::StateVector state(n);
    velmora::host::without_gil_if(velmora::host::long_engine_work(n, circuit.size()), [&] { state.apply(circuit); });
    return real_parts(state, {static_cast<py::ssize_t>(size_t{1} << n)});
}

// Prepares the instance state the other methods read: the padded matrix, its norm, both register
// sizes, the depth and random starting angles. Attributes are set along the way, so a refused
// input can leave some of them behind.
void construct(const py::module_& np, py::handle self, py::handle matrix_in, py::handle depth) {
    const py::object matrix = np.attr("array")(matrix_in);
    self.attr("matrix") = matrix;
    const py::tuple shape = matrix.attr("shape");
    if (shape.size() != 2) throw py::type_error("please input data with 2 dimension !");
    py::list allowed;
    for (int k = 2; k <= 10; ++k) allowed.append(k);
    const int member = PySequence_Contains(allowed.ptr(), depth.ptr());
    if (member < 0) throw py::error_already_set();
    if (!member) throw py::value_error("please input integer number in 2~10 !");
    require_finite_array(matrix, "matrix");
    // The smallest number of qubits whose 2^n values cover the side: 3 and 4 both give 2, and 1
    // gives 0.
    const auto register_qubits = [&](py::handle size) { return py::int_(np.attr("ceil")(np.attr("log2")(size))); };
    const py::int_ q0 = register_qubits(py::object(shape[0]));
    self.attr("q0") = q0;
    const py::int_ q1 = register_qubits(py::object(shape[1]));
    self.attr("q1") = q1;
    const py::object two = py::int_(2);
    const py::object rows = shape[0], columns = shape[1];
    const py::object padded_rows = two.attr("__pow__")(q0), padded_columns = two.attr("__pow__")(q1);
    // Padding goes after the last row and column only, so original entries keep their indices: a 3
    // x 5 matrix gets widths (0, 1) and (0, 3) and becomes 4 x 8.
    const py::tuple widths = py::make_tuple(py::make_tuple(0, padded_rows - rows), py::make_tuple(0, padded_columns - columns));
    self.attr("q_matrix") = np.attr("pad")(matrix, widths);
    const py::object squares = matrix.attr("copy")().attr("flatten")().attr("__pow__")(2);
    // Taken from the unpadded matrix, which is enough since the added zeros contribute nothing. An
    // all-zero matrix gets through here with norm 0 and is refused in encoded_vector.
    self.attr("normal_value") = np.attr("sum")(squares).attr("__pow__")(0.5);
    require_finite_result(self.attr("normal_value"), "the matrix's norm");   // squares past the doubles
    self.attr("iter_depth") = depth;
    // Has to match column_end in Registers, the total number of angles both circuits read.
    const py::object count = (q0 + q1) * depth;
    const py::object pi = np.attr("pi"), draws = np.attr("random").attr("random")(count);
    // The draws lie in [0, 1), so the starting angles lie in [0, pi/2).
    self.attr("parameter") = py::float_(0.5) * pi * draws;
}

// In the handlers a[0] is the instance and the declared parameters follow from a[1]. The module
// objects are captured by value, so each handler holds its own reference.
void define_svd(py::module_& m) {
    const py::module_ np = m.attr("np");
    std::vector<MethodDef> methods;
    // Leaving out matrix_in passes None, which numpy turns into a zero-dimensional array, so
    // construct refuses it with the two-dimension TypeError.
    methods.push_back({method_def("__init__", docs::init_doc,
                              {Parameter::with_default("matrix_in", py::none()),
                               Parameter::with_default("depth", py::int_(8))}),
                       [np](BoundArguments a) {
                           construct(np, a[0], a[1], a[2]);
                           return py::object(py::none());
                       }});
    methods.push_back({method_def("cir", docs::cir_doc, {Parameter::required("qlist"), Parameter::required("para")}),
                       [](BoundArguments a) {
                           return py::cast(ansatz_circuit(a[1], a[2], a[0].attr("iter_depth")));
                       }});
    methods.push_back({method_def("loss", docs::loss_doc,
                              {Parameter::required("ls"), Parameter::with_default("return_type", py::bool_(true))}),
                       [np](BoundArguments a) { return loss(np, a[0], a[1], a[2]); }});
    // Both minimize and loss are looked up at call time, so a replaced module name or an
    // overriding subclass method takes effect. The best angles are returned, and the parameter
    // attribute keeps its starting values.
    methods.push_back({method_def("Ostrel_min", docs::ostrel_min_doc, {}), [m](BoundArguments a) {
                           const py::object result =
                               m.attr("minimize")(a[0].attr("loss"), py::arg("x0") = a[0].attr("parameter"),
                                                  py::arg("method") = "SLSQP", py::arg("tol") = 1e-10);
                           return py::object(result.attr("x"));
                       }});
    methods.push_back({method_def("return_diag", docs::return_diag_doc, {Parameter::required("par")}),
                       [](BoundArguments a) {
                           // Asking for a false return_type yields the pair (phase, position);
                           // multiplying phase by the norm undoes the scaling of encoded_vector.
                           // The whole 2^q1 by 2^q0 array comes back, its diagonal nearing the
                           // singular values as the loss falls.
                           const py::object pair = a[0].attr("loss")(a[1], py::arg("return_type") = false);
                           const py::object norm = a[0].attr("normal_value"), phase = pair[py::int_(0)];
                           const py::object scaled = norm * phase;
                           PyObject* magnitude = PyNumber_Absolute(scaled.ptr());
                           if (!magnitude) throw py::error_already_set();
                           return py::reinterpret_steal<py::object>(magnitude);
                       }});
    methods.push_back({method_def("max_eig", docs::max_eig_doc,
                              {Parameter::with_default("return_mat", py::str("0")),
                               Parameter::with_default("par", py::none()),
                               Parameter::with_default("max_index", py::int_(0))}),
                       [](BoundArguments a) { return max_eig(a[0], a[1], a[2], a[3]); }});
    make_class(m, "SVD", docs::class_doc, std::move(methods));
}

}  // namespace

}  // namespace velmora_alg::ostrel

PYBIND11_MODULE(Ostrel, m) {
    using namespace velmora_alg;
    m.doc() = ostrel_docs::module_doc;
    // Has to be set before define_svd runs, since that function fetches np from the module.
    m.attr("np") = py::module_::import("numpy");
    import_names(m, "velmora3.core", {"CPUQVM", "QCircuit", "QProg", "RY", "X"});
    import_names(m, "scipy.optimize", {"minimize"});
    import_names(m, "velmora3.quantum_info", {"StateVector"});
    import_star(m, "velmora_alg.plugin");
    import_names(m, "velmora3.core", {"Encode"});
    ostrel::define_svd(m);
}
