// velmora_alg.QAOA.qaoa: the QAOA driver. The Hamiltonian is a framework
// PauliOperator; circuits are built and run on the engine, energies are exact
// expectation values of the state vector (a diagonal Hamiltonian through its
// precomputed diagonal), and the angles are optimised by SciPy or by the
// perturbation minimiser kettrin_minimize.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "convert.hpp"
#include "error_text.hpp"
#include "finite_checks.hpp"
#include "host/interrupts.hpp"
#include "host/without_gil.hpp"
#include "memory_budget.hpp"
#include "py_class.hpp"
#include "py_function.hpp"
#include "python_ops.hpp"
#include "run_outcomes.hpp"
#include "velmora/circuit.hpp"
#include "velmora/pauli.hpp"
#include "velmora/state_vector.hpp"

namespace py = pybind11;

namespace velmora_alg::qaoa {

namespace {

using velmora::Circuit;
using velmora::Gate;
using velmora::GateKind;
using velmora::Qubit;

// Passed to make_method and new_class below as the module name of the Python class; it repeats the
// import path of this extension, so the two have to change together.
const char* const module_name = "velmora_alg.QAOA.qaoa";
// Memory and result size double per qubit: at 20 qubits the diagonal has 1,048,576 doubles (8
// MiB), and run() returns a Python dict with that many entries.
constexpr Qubit max_qubits = 20;
// A run optimises two angles per layer, so 1000 layers mean 2000 parameters, and a single
// central-difference gradient at that size costs 4000 simulated circuits.
constexpr Py_ssize_t max_layers = 1000;

// The accepted spellings, compared exactly and case-sensitively in run(). A name added here also
// has to be sorted into needs_derivatives and takes_bounds, because run() uses those two to decide
// which keyword arguments SciPy receives.
const std::vector<std::string>& scipy_methods() {
    static const std::vector<std::string> names{"Nelder-Mead", "Powell",   "CG",         "BFGS",     "Newton-CG",
                                                "TNC",         "COBYLA",   "SLSQP",      "trust-constr", "dogleg",
                                                "trust-ncg",   "trust-exact", "trust-krylov", "L-BFGS-B"};
    return names;
}

// Methods for which run() supplies a finite-difference gradient. SciPy refuses to start them
// without a Jacobian, whereas the other gradient-based names, such as BFGS, estimate their own.
bool needs_derivatives(const std::string& method) {
    return method == "Newton-CG" || method == "dogleg" || method == "trust-ncg" || method == "trust-exact" ||
           method == "trust-krylov";
}

// Methods that are handed the bounds as a keyword. The rest, such as CG and BFGS, have no bounds
// support in SciPy; for them the limits act only through the clipping in the objective and on the
// final point.
bool takes_bounds(const std::string& method) {
    return method == "Nelder-Mead" || method == "Powell" || method == "TNC" || method == "SLSQP" ||
           method == "trust-constr" || method == "COBYLA" || method == "L-BFGS-B";
}

// Lets call sites write qubits and angles as braced lists. The spans only view those lists, whose
// storage lasts until the end of the calling expression, so they are valid while the Gate
// constructor runs but must not be stored.
Gate gate(GateKind kind, std::initializer_list<Qubit> qubits, std::initializer_list<double> angles = {}) {
    return Gate(kind, std::span(qubits.begin(), qubits.size()), std::span(angles.begin(), angles.size()));
}

// Checks the result of a user callable before casting it, so a wrong return type gives a TypeError
// naming the callable instead of a generic cast failure. The circuit is returned by value, so
// later changes to the Python object don't reach it.
Circuit as_circuit(py::handle obj, const char* what) {
    if (!py::isinstance<Circuit>(obj))
        (ErrorText() << what << " must return a QCircuit, got " << py::str(py::type::handle_of(obj).attr("__name__")))
            .raise(PyExc_TypeError);
    return obj.cast<const Circuit&>();
}

// One QAOA problem: the Hamiltonian's terms, its diagonal when it has one,
// the initial-state circuit and the mixer.
class Model {
public:
    // Order matters here: coefficients are validated first, then the qubit count is limited before
    // 1 << n_ sizes an array, and terms_ is filled before the memory estimate reads it. The
    // init_state callable runs last, once, so a rejected Hamiltonian never reaches user code.
    Model(const velmora::PauliOperator& h, py::object mixer, py::object init_state, Py_ssize_t layers)
        : h_(h), n_(h.n_qubits()), layers_(layers), mixer_(std::move(mixer)) {
        check_coefficients(h);
        if (!h.is_hermitian()) throw py::value_error("the Hamiltonian must have real coefficients");
        if (n_ > max_qubits)
            (ErrorText() << "QAOA simulates at most " << static_cast<long long>(max_qubits) << " qubits, the Hamiltonian acts on "
                         << static_cast<long long>(n_))
                .raise(PyExc_ValueError);
        // Stays true only if no factor is X or Y. An identity term has no factors and leaves it
        // true, so a constant Hamiltonian also counts as diagonal.
        bool diagonal = true;
        for (const auto& [s, c] : h.terms()) {
            for (const auto& f : s) diagonal = diagonal && f.letter == velmora::Pauli::Z;
            // The identity term is left out of terms_ because exp(-i gamma c) is only a global
            // phase, and append_cost needs at least one factor per term. It still counts in the
            // energy, through h_ or diagonal_.
            if (!s.empty()) terms_.emplace_back(s, c.real());
        }
        // Estimated in double, so a large product cannot wrap around an integer. With terms Z0 and
        // Z1 on two qubits a layer is 2 mixer gates plus 1 RZ per term, 4 in total, so 1000 layers
        // are estimated at 4000 gates. The estimate assumes the default mixer even when a callable
        // is given.
        require_memory(velmora::run_memory_bytes(static_cast<double>(layers) * gates_per_layer()),
                       ("a QAOA circuit of " + std::to_string(layers) + " layers").c_str());
        if (diagonal) {
            // Entry x becomes the energy of basis state x, with bit q of x as the value of qubit
            // q. For p_1(0) - 2 p_1(1), that is -0.5 - 0.5 Z0 + Z1, the entries for x = 0, 1, 2, 3
            // are 0, 1, -2, -1.
            diagonal_.assign(velmora::Index{1} << n_, 0.0);
            for (const auto& [s, c] : h.terms()) {
                // Polled once per term, since one pass over the table can touch a million entries
                // and a Hamiltonian may have many terms.
                velmora::host::check_interrupts();
                velmora::Index mask = 0;
                for (const auto& f : s) mask |= velmora::Index{1} << f.qubit;
                const double value = c.real();
                // A product of Z has eigenvalue -1 when an odd number of its qubits are 1, which
                // is the parity of x & mask. For Z0 Z1 the mask is 3: x = 1 gives one set bit and
                // -value, x = 3 gives two and +value. The identity has mask 0 and adds value
                // everywhere.
                for (velmora::Index x = 0; x < diagonal_.size(); ++x)
                    diagonal_[x] += (std::popcount(x & mask) & 1) ? -value : value;
            }
        }
        if (init_state.is_none()) {
            // A Hadamard on each qubit turns |0...0> into the uniform superposition, the usual
            // QAOA starting state.
            for (Qubit q = 0; q < n_; ++q) init_.append(gate(GateKind::H, {q}));
        } else {
            init_ = as_circuit(init_state(qubit_index_list(n_)), "init_state");
        }
    }

    Qubit n_qubits() const { return n_; }

    // Every coefficient finite, and their magnitudes' sum too: it bounds every
    // energy and every entry of the diagonal, so no energy can overflow.
    static void check_coefficients(const velmora::PauliOperator& h) {
        std::vector<double> parts;
        double magnitude = 0.0;
        for (const auto& [s, c] : h.terms()) {
            parts.push_back(c.real());
            parts.push_back(c.imag());
            // Only the real part is summed because the constructor rejects non-Hermitian operators
            // right after this check; the imaginary parts are still tested for NaN and infinity
            // above.
            magnitude += std::abs(c.real());
        }
        require_finite_values(parts, "problem's coefficients");
        require_finite_result(magnitude, "the sum of the problem's coefficients");
    }

    // The largest sum of |coefficient| over the terms that touch one qubit:
    // the energy scale of a single flip, which sets the scale of gamma.
    double local_scale() const {
        // A term counts in full for each qubit it touches, since flipping that qubit can change
        // the term's sign. For -0.5 Z0 + Z1 the sums are 0.5 and 1.0, so the scale is 1.0.
        std::vector<double> per_qubit(n_, 0.0);
        for (const auto& [s, c] : terms_)
            for (const auto& f : s) per_qubit[f.qubit] += std::abs(c);
        double scale = 0.0;
        for (double v : per_qubit)
            if (std::isfinite(v)) scale = std::max(scale, v);
        // With no non-identity term the scale would be 0 and run() divides by it, so 1 is returned
        // instead; gamma then has no effect on the state anyway.
        return scale > 0.0 ? scale : 1.0;
    }
    Py_ssize_t layers() const { return layers_; }

    // The state after the circuit with angles theta = (gamma_1..gamma_p, beta_1..beta_p).
    velmora::StateVector state(std::span<const double> theta) const {
        Circuit c = init_;
        // Built with the GIL held, because append_mixer may call a Python function. Layer l uses
        // entries l and layers_ + l: with two layers, layer 0 takes theta[0] and theta[2].
        for (Py_ssize_t l = 0; l < layers_; ++l) {
            append_cost(c, theta[l]);
            append_mixer(c, theta[layers_ + l]);
        }
        velmora::StateVector sv(n_);
        // Only the engine's work on the finished circuit runs without the GIL. Below 14 qubits the
        // state has at most 8192 amplitudes, and the GIL is simply kept.
        if (n_ >= 14) {
            velmora::host::without_gil([&] { sv.apply(c); });
        } else {
            sv.apply(c);
        }
        return sv;
    }

    // sv must have n_ qubits, as the states made by state() do, because the diagonal is indexed in
    // step with the amplitudes.
    double energy(const velmora::StateVector& sv) const {
        // An empty table reliably marks a non-diagonal Hamiltonian: a diagonal one has 2^n_
        // entries, so at least one even for zero qubits.
        if (!diagonal_.empty()) {
            const auto amps = sv.amplitudes();
            double e = 0.0;
            // The mean of the diagonal weighted by the probabilities |amplitude|^2. No Pauli term
            // has to be applied to the state, so the cost does not depend on the number of terms.
            for (size_t x = 0; x < diagonal_.size(); ++x) e += std::norm(amps[x]) * diagonal_[x];
            return e;
        }
        // The expectation of a Hermitian operator is real, so taking the real part drops nothing
        // but rounding residue.
        return velmora::host::without_gil_if(velmora::host::long_engine_work(n_, terms_.size()),
                                             [&] { return h_.expectation(sv).real(); });
    }

private:
    // What append_cost and the default mixer add per layer.
    double gates_per_layer() const {
        double gates = n_;
        for (const auto& [s, coefficient] : terms_) {
            gates += 2.0 * static_cast<double>(s.size()) - 1.0;
            for (const auto& f : s) gates += f.letter == velmora::Pauli::Z ? 0.0 : 2.0;
        }
        return gates;
    }

    // exp(-i gamma H): each term c P as a basis change, a parity ladder onto
    // its last qubit, RZ(2 gamma c) and the ladder undone.
    void append_cost(Circuit& c, double gamma) const {
        for (const auto& [s, coefficient] : terms_) {
            for (const auto& f : s) {
                // H turns X into Z, and RX(pi/2) turns Y into Z, so the ladder and the RZ below
                // only ever deal with Z products. The inverse gates after the ladder restore the
                // original basis; H is its own inverse, RX needs the opposite angle.
                if (f.letter == velmora::Pauli::X) c.append(gate(GateKind::H, {f.qubit}));
                if (f.letter == velmora::Pauli::Y) c.append(gate(GateKind::RX, {f.qubit}, {M_PI / 2}));
            }
            // Collects the parity of the term's qubits on its last one. For Z0 Z1 Z2 this gives
            // CNOT(0,1), CNOT(1,2); a single-factor term gets none.
            for (size_t k = 0; k + 1 < s.size(); ++k) c.append(gate(GateKind::CNOT, {s[k].qubit, s[k + 1].qubit}));
            // RZ(a) is exp(-i a Z / 2), hence the factor 2 to obtain exp(-i gamma c Z) on the
            // parity.
            c.append(gate(GateKind::RZ, {s.back().qubit}, {2.0 * gamma * coefficient}));
            // Replays the ladder backwards. The decrement sits in the condition because k is
            // unsigned: with three factors k takes 1, then 0, and with one factor the body is
            // skipped. An empty term would wrap s.size() - 1, which is why the constructor keeps
            // identities out of terms_.
            for (size_t k = s.size() - 1; k-- > 0;) c.append(gate(GateKind::CNOT, {s[k].qubit, s[k + 1].qubit}));
            for (const auto& f : s) {
                if (f.letter == velmora::Pauli::X) c.append(gate(GateKind::H, {f.qubit}));
                if (f.letter == velmora::Pauli::Y) c.append(gate(GateKind::RX, {f.qubit}, {-M_PI / 2}));
            }
        }
    }

    void append_mixer(Circuit& c, double beta) const {
        if (mixer_.is_none()) {
            // RX(2 beta) is exp(-i beta X), so beta is the evolution time under the sum of X,
            // matching the convention for gamma.
            for (Qubit q = 0; q < n_; ++q) c.append(gate(GateKind::RX, {q}, {2.0 * beta}));
            return;
        }
        // The callable runs once per layer in every evaluation, so a slow Python mixer adds
        // directly to the time of each optimiser step.
        c.append(as_circuit(mixer_(qubit_index_list(n_), beta), "mixer"));
    }

    velmora::PauliOperator h_;
    Qubit n_;
    Py_ssize_t layers_;
    py::object mixer_;
    Circuit init_;
    std::vector<std::pair<velmora::PauliString, double>> terms_;
    std::vector<double> diagonal_;   // empty unless every term is a product of Z
};

struct Bounds {
    std::vector<double> low, high;
};

// None means no bounds, which is different from a list of open pairs. Open sides are stored as
// infinities so clip needs no special case: (None, 1.5) becomes -inf and 1.5.
std::optional<Bounds> read_bounds(py::handle obj, size_t count) {
    if (obj.is_none()) return std::nullopt;
    const size_t given = length(obj);
    if (given != count)
        (ErrorText() << "bounds must hold one (min, max) pair per parameter (" << static_cast<long long>(count)
                     << "), got " << static_cast<long long>(given))
            .raise(PyExc_ValueError);
    Bounds b;
    for (size_t k = 0; k < count; ++k) {
        const py::object pair = item(obj, static_cast<Py_ssize_t>(k));
        if (length(pair) != 2) throw py::value_error("each bound must be a (min, max) pair");
        const py::object lo = item(pair, 0), hi = item(pair, 1);
        const double l = lo.is_none() ? -INFINITY : to_double(lo);
        const double h = hi.is_none() ? INFINITY : to_double(hi);
        // Has to come before the order test, because comparisons with NaN are false and l > h
        // would let it through.
        if (std::isnan(l) || std::isnan(h)) require_no_nan(py::make_tuple(l, h), "bounds");
        if (l > h) throw py::value_error("a bound needs min <= max");
        b.low.push_back(l);
        b.high.push_back(h);
    }
    return b;
}

// Turns whatever the optimiser passes into a contiguous double array and checks the total element
// count, not the shape, so a 1 x count array is accepted too. The result is a copy, independent of
// a buffer the optimiser may reuse.
std::vector<double> read_point(py::handle x, size_t count) {
    const auto arr = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(x);
    if (!arr) throw py::error_already_set();
    if (static_cast<size_t>(arr.size()) != count)
        (ErrorText() << "the optimiser gave " << static_cast<long long>(arr.size()) << " parameters, expected "
                     << static_cast<long long>(count))
            .raise(PyExc_ValueError);
    return std::vector<double>(arr.data(), arr.data() + count);
}

void clip(std::vector<double>& x, const std::optional<Bounds>& b) {
    if (!b) return;
    for (size_t k = 0; k < x.size(); ++k) x[k] = std::min(std::max(x[k], b->low[k]), b->high[k]);
}

py::array_t<double> to_array(const std::vector<double>& x) {
    py::array_t<double> out(static_cast<py::ssize_t>(x.size()));
    std::copy(x.begin(), x.end(), out.mutable_data());
    return out;
}

py::dict outcome_dict(const velmora::StateVector& sv) {
    const Qubit n = sv.n_qubits();
    const auto probs = sv.probabilities();
    py::dict out;
    std::string key(n, '0');
    for (velmora::Index x = 0; x < probs.size(); ++x) {
        // Qubit 0 is written last, so the key reads as a binary number: on two qubits x = 2 gives
        // "10", qubit 1 set. Every character is rewritten for each x, so the buffer can be reused.
        // Outcomes of probability zero are kept too.
        for (Qubit j = 0; j < n; ++j) key[n - 1 - j] = ((x >> j) & 1) ? '1' : '0';
        out[py::str(key)] = py::float_(probs[x]);
    }
    return out;
}

std::string text_of(py::handle obj) { return py::str(obj).cast<std::string>(); }

void require_default(py::handle value, const char* name) {
    // The type test comes first so that a foreign object whose str() happens to be "default" is
    // refused.
    if (!PyUnicode_Check(value.ptr()) || text_of(value) != "default")
        (ErrorText() << name << " supports only \"default\", got " << py::repr(value)).raise(PyExc_ValueError);
}

Py_ssize_t read_layers(py::handle layer) {
    if (layer.is_none()) return 1;
    // bool is a subclass of int in Python, so True would otherwise be read as one layer.
    if (PyBool_Check(layer.ptr()) || !PyLong_Check(layer.ptr()))
        (ErrorText() << "layer must be an int or None, got " << py::str(py::type::handle_of(layer).attr("__name__")))
            .raise(PyExc_TypeError);
    // With a null exception argument Python clamps an int that is too large instead of raising. A
    // value like 10**30 becomes the largest Py_ssize_t, fails the range test, and is reported with
    // its original digits.
    const Py_ssize_t p = PyNumber_AsSsize_t(layer.ptr(), nullptr);
    if (p < 1 || p > max_layers)
        (ErrorText() << "layer must be between 1 and " << static_cast<long long>(max_layers) << ", got " << py::str(layer))
            .raise(PyExc_ValueError);
    return p;
}

// Checks the plain arguments first, then builds the Model, picks a starting point, hands the
// objective to the chosen optimiser and simulates the returned angles once more. The attributes
// problem, mixer and init_state are read on each call, so reassigning them takes effect at the
// next run.
py::object run(py::handle self, py::handle layer, py::handle loss_type, py::handle optimize_type,
               py::handle optimizer_obj, py::handle optimizer_option) {
    const Py_ssize_t p = read_layers(layer);
    require_default(loss_type, "loss_type");
    require_default(optimize_type, "optimize_type");
    if (!PyUnicode_Check(optimizer_obj.ptr()))
        (ErrorText() << "optimizer must be a str, got " << py::str(py::type::handle_of(optimizer_obj).attr("__name__")))
            .raise(PyExc_TypeError);
    const std::string optimizer = text_of(optimizer_obj);
    const auto& methods = scipy_methods();
    if (optimizer != "KETTRIN" && std::find(methods.begin(), methods.end(), optimizer) == methods.end())
        (ErrorText() << "unknown optimizer " << py::repr(optimizer_obj)
                     << "; use \"KETTRIN\" or a method of scipy.optimize.minimize")
            .raise(PyExc_ValueError);
    py::object bounds_obj = py::none(), options = py::none();
    if (!optimizer_option.is_none()) {
        if (!PyDict_Check(optimizer_option.ptr()))
            (ErrorText() << "optimizer_option must be a dict or None, got "
                         << py::str(py::type::handle_of(optimizer_option).attr("__name__")))
                .raise(PyExc_TypeError);
        for (auto [key, value] : py::reinterpret_borrow<py::dict>(optimizer_option)) {
            // A key that is not a str is mapped to a name that matches neither option, so it ends
            // in the same error as an unknown key.
            const std::string k = PyUnicode_Check(key.ptr()) ? text_of(key) : std::string();
            if (k == "bounds")
                bounds_obj = py::reinterpret_borrow<py::object>(value);
            else if (k == "options")
                options = py::reinterpret_borrow<py::object>(value);
            else
                (ErrorText() << "optimizer_option takes the keys \"bounds\" and \"options\", got " << py::repr(key))
                    .raise(PyExc_ValueError);
        }
        if (!options.is_none() && !PyDict_Check(options.ptr())) throw py::type_error("optimizer_option[\"options\"] must be a dict");
    }

    const py::object h_obj = self.attr("problem");
    if (!py::isinstance<velmora::PauliOperator>(h_obj))
        (ErrorText() << "problem must be a PauliOperator, got " << py::str(py::type::handle_of(h_obj).attr("__name__")))
            .raise(PyExc_TypeError);
    // Shared with the objective: an optimiser may keep the callable after the run.
    const auto model_ptr = std::make_shared<const Model>(h_obj.cast<const velmora::PauliOperator&>(), self.attr("mixer"),
                                                         self.attr("init_state"), p);
    const Model& model = *model_ptr;
    const size_t count = static_cast<size_t>(2 * p);
    const auto bounds_ptr = std::make_shared<const std::optional<Bounds>>(read_bounds(bounds_obj, count));
    const std::optional<Bounds>& bounds = *bounds_ptr;

    // A linear ramp, as an annealing schedule: gamma grows, beta shrinks;
    // gamma in units of the energy of one flip.
    std::vector<double> x0(count);
    const double step = 0.75, gamma_unit = 1.0 / model.local_scale();
    for (Py_ssize_t l = 0; l < p; ++l) {
        // The midpoint of layer l on a 0 to 1 schedule. For p = 2 and a local scale of 1, s is
        // 0.25 and 0.75, giving gammas 0.1875, 0.5625 and betas 0.5625, 0.1875.
        const double s = (static_cast<double>(l) + 0.5) / static_cast<double>(p);
        x0[l] = s * step * gamma_unit;
        x0[p + l] = (1.0 - s) * step;
    }
    // The ramp ignores the bounds, so it is moved inside them before an optimiser sees it as its
    // starting point.
    clip(x0, bounds);

    // Captures the shared pointers by value, never the references model and bounds, which end with
    // this call. Clipping here makes the energy constant beyond a bound, so methods without bounds
    // support still never get the energy of a forbidden angle.
    auto energy_at = [model_ptr, bounds_ptr, count](py::handle x) {
        std::vector<double> theta = read_point(x, count);
        clip(theta, *bounds_ptr);
        // Finite coefficients bound the energy; angles past the doubles (an
        // optimiser's step to 1e308) leave a state of NaN.
        return require_finite_result(model_ptr->energy(model_ptr->state(theta)), "the energy at these angles");
    };
    const py::cpp_function objective([energy_at](py::handle x) { return energy_at(x); });
    py::object result_x;
    if (optimizer == "KETTRIN") {
        // Imported only when asked for, so the SciPy methods work without this module being
        // present.
        const py::object minimise = py::module_::import("velmora_alg.QAOA.kettrin").attr("kettrin_minimize");
        py::dict kwargs;
        if (bounds) kwargs["bounds"] = bounds_obj;
        // Copied after bounds, so a "bounds" entry inside options replaces the one given beside
        // it.
        if (!options.is_none())
            for (auto [k, v] : py::reinterpret_borrow<py::dict>(options)) kwargs[k] = v;
        // kettrin_minimize returns the angles themselves, while SciPy returns a result object
        // whose x is taken below.
        result_x = minimise(objective, to_array(x0), **kwargs);
    } else {
        const py::object minimize = py::module_::import("scipy.optimize").attr("minimize");
        py::dict kwargs;
        kwargs["method"] = optimizer_obj;
        if (bounds && takes_bounds(optimizer)) {
            py::list pairs;
            // Rebuilds the pairs from the parsed values, turning an infinite side into None, which
            // SciPy reads as unbounded.
            for (size_t k = 0; k < count; ++k)
                pairs.append(py::make_tuple(std::isinf(bounds->low[k]) ? py::object(py::none()) : py::float_(bounds->low[k]),
                                            std::isinf(bounds->high[k]) ? py::object(py::none()) : py::float_(bounds->high[k])));
            kwargs["bounds"] = pairs;
        }
        if (!options.is_none()) kwargs["options"] = options;
        if (needs_derivatives(optimizer)) {
            // Central differences of the exact energy.
            const double h = 1e-5;
            // Takes two energies per angle, so 2 * count circuits per gradient: 8 for two layers.
            // Captures by value, because the Python callables made from it can outlive this block.
            auto gradient = [energy_at, count, h](py::handle x) {
                std::vector<double> theta = read_point(x, count);
                std::vector<double> g(count);
                for (size_t k = 0; k < count; ++k) {
                    std::vector<double> up = theta, down = theta;
                    up[k] += h;
                    down[k] -= h;
                    g[k] = (energy_at(to_array(up)) - energy_at(to_array(down))) / (2 * h);
                }
                return g;
            };
            kwargs["jac"] = py::cpp_function([gradient](py::handle x) { return to_array(gradient(x)); });
            // Differentiates the gradient once more, with a wider step since it works on values
            // that already carry difference error. It needs 2 * count gradients, so 64 circuits
            // for two layers.
            kwargs["hess"] = py::cpp_function([gradient, count](py::handle x) {
                std::vector<double> theta = read_point(x, count);
                const double hh = 1e-4;
                py::array_t<double> out({static_cast<py::ssize_t>(count), static_cast<py::ssize_t>(count)});
                double* m = out.mutable_data();
                for (size_t k = 0; k < count; ++k) {
                    std::vector<double> up = theta, down = theta;
                    up[k] += hh;
                    down[k] -= hh;
                    const auto gu = gradient(to_array(up)), gd = gradient(to_array(down));
                    for (size_t j = 0; j < count; ++j) m[k * count + j] = (gu[j] - gd[j]) / (2 * hh);
                }
                // Rows come from separate differences, so mirrored entries differ slightly
                // although a Hessian is symmetric. Both are set to their mean: 1.99 and 2.01
                // become 2.00.
                for (size_t k = 0; k < count; ++k)
                    for (size_t j = 0; j < k; ++j) m[k * count + j] = m[j * count + k] = 0.5 * (m[k * count + j] + m[j * count + k]);
                return out;
            });
            // Newton-CG can estimate Hessian-vector products from the gradient alone, which avoids
            // building the full matrix at each step; the trust-region methods keep hess.
            if (optimizer == "Newton-CG") PyDict_DelItemString(kwargs.ptr(), "hess");
        }
        result_x = minimize(objective, to_array(x0), **kwargs).attr("x");
    }
    // The optimiser may return a point outside the bounds, as the objective clipped only its own
    // copy. Clipping again and simulating here makes the returned angles, probabilities and energy
    // belong to the same state.
    std::vector<double> theta = read_point(result_x, count);
    clip(theta, bounds);
    const velmora::StateVector sv = model.state(theta);
    const double e = require_finite_result(model.energy(sv), "the energy at these angles");
    return py::make_tuple(outcome_dict(sv), to_array(theta), py::float_(e));
}

constexpr const char* module_doc = R"doc(The QAOA driver.

    p_1(q)   the projector (I - Z_q)/2 onto qubit q being 1
    QAOA     the quantum approximate optimisation algorithm for a
             PauliOperator Hamiltonian, optimised by SciPy or "KETTRIN"

Example:
    >>> from velmora_alg.QAOA.qaoa import QAOA, p_1
    >>> h = 1.0 * p_1(0) - 2.0 * p_1(1)
    >>> probs, params, energy = QAOA(problem=h).run(layer=2)
    >>> max(probs, key=probs.get)
    '10'
)doc";

constexpr const char* p_1_doc = R"doc(p_1(q) -> PauliOperator

The projector (I - Z_q)/2 onto qubit q being 1, as the PauliOperator
{"": 0.5, "Zq": -0.5}.

Parameters:
    q: a non-negative integer qubit index.

Raises:
    TypeError: q not an integer. ValueError: a negative or too large q.

Example:
    >>> p_1(2)
    PauliOperator({'': 0.5, 'Z2': -0.5})
)doc";

constexpr const char* qaoa_doc = R"doc(QAOA(problem, mixer=None, init_state=None)

The quantum approximate optimisation algorithm for the ground state of a
Hamiltonian.

Parameters:
    problem: the Hamiltonian, a velmora3.hamiltonian.PauliOperator with real
        coefficients on at most 20 qubits.
    mixer: None for the X mixer (RX(2 beta) on every qubit), or a callable
        (qubit_list, beta) -> QCircuit, such as the closures of
        velmora_alg.QAOA.lorvath.
    init_state: None for |+> on every qubit, or a callable qubit_list ->
        QCircuit that prepares the initial state from |0...0>.

Each layer applies exp(-i gamma H) (term by term, exact for commuting terms
such as a diagonal H) and then the mixer with beta.

Example:
    >>> h = 1.0 * p_1(0) - 2.0 * p_1(1)
    >>> probs, params, energy = QAOA(problem=h).run(layer=2)
)doc";

constexpr const char* qaoa_init_doc = "__init__(self, problem, mixer=None, init_state=None) -> None: stores the arguments as attributes.";

constexpr const char* run_doc = R"doc(run(self, layer=None, loss_type='default', optimize_type='default', optimizer='SLSQP', optimizer_option=None)

Optimises the 2*layer angles (gamma_1..gamma_p, beta_1..beta_p), starting
from a linear ramp (s_l = (l - 1/2)/p, gamma_l = 0.75 s_l / S, beta_l =
0.75 (1 - s_l), S the largest sum of |coefficient| over the Pauli terms that
touch one qubit), on the exact energy <psi|H|psi> of the simulated state.

Parameters:
    layer: the number of layers p, an int from 1 to 1000; None means 1.
    loss_type, optimize_type: "default" (the expectation value, one
        optimisation run); nothing else is offered.
    optimizer: "KETTRIN" for velmora_alg.QAOA.kettrin.kettrin_minimize, or a
        method of scipy.optimize.minimize: "Nelder-Mead", "Powell", "CG",
        "BFGS", "Newton-CG", "TNC", "COBYLA", "SLSQP", "trust-constr",
        "dogleg", "trust-ncg", "trust-exact", "trust-krylov", "L-BFGS-B".
        Derivatives, where a method needs them, are central differences.
    optimizer_option: None or a dict with the keys "bounds" (one (min, max)
        pair per angle, None for an open side; the angles are clipped into
        them at every evaluation and at the end) and "options" (the method's
        options, e.g. {"maxiter": 50}; for "KETTRIN" its keyword options).

Returns:
    (probabilities, params, energy): the outcome probabilities of the
    optimised state as a dict over qubits 0..n-1 (qubit 0 the last
    character), the optimised angles as a numpy array, the final energy.

Raises:
    TypeError / ValueError: a bad layer, loss_type, optimize_type, optimizer,
        optimizer_option or bounds; a problem that is no Hermitian
        PauliOperator or has more than 20 qubits; a mixer or init_state that
        gives no QCircuit; "problem's coefficients contains NaN or infinity";
        a bound that is NaN.
    OverflowError: "the sum of the problem's coefficients overflows double
        precision" (every energy is bounded by that sum, so finite
        coefficients whose sum is finite never give an infinite energy);
        "the energy at these angles overflows double precision" when an
        optimiser steps to angles beyond the doubles. ImportError when "KETTRIN" is asked for and
        velmora_alg.QAOA.kettrin is missing. Errors of the optimiser pass
        through.
    MemoryError: layers whose circuit would not fit in memory (naming its
        size), before anything is built.
    KeyboardInterrupt: Ctrl-C stops the optimisation within a fraction of
        a second; the QAOA object stays usable.

Example:
    >>> h = 1.0 * p_1(0) - 2.0 * p_1(1)
    >>> probs, params, energy = QAOA(problem=h).run(layer=3, optimizer="COBYLA")
    >>> energy < -1.5
    True
)doc";

}  // namespace

}  // namespace velmora_alg::qaoa

PYBIND11_MODULE(qaoa, m) {
    using namespace velmora_alg;
    using namespace velmora_alg::qaoa;
    m.doc() = module_doc;
    // Must run before a PauliOperator is cast to or from Python: importing that module registers
    // the type with pybind11.
    py::module_::import("velmora3.hamiltonian");   // the PauliOperator type
    def_function(m, FunctionDef{"p_1", "", "", p_1_doc, {Parameter::required("q")}, std::string("PauliOperator")},
                 [](BoundArguments a) {
                     // Checked separately because bool is an int subclass, and p_1(True) would
                     // otherwise pass for qubit 1.
                     if (PyBool_Check(a[0].ptr()))
                         throw py::type_error("qubit index must be an integer, not bool");
                     const Qubit q = velmora::bind::to_qubit(a[0]);
                     velmora::PauliOperator op;
                     op.add_term({}, 0.5);
                     // Z is +1 on 0 and -1 on 1, so the sum gives 0.5 - 0.5 = 0 for a qubit in 0
                     // and 0.5 + 0.5 = 1 for a qubit in 1.
                     op.add_term({velmora::PauliFactor{q, velmora::Pauli::Z}}, -0.5);
                     return py::cast(std::move(op));
                 });
    py::dict ns;
    ns["__doc__"] = qaoa_doc;
    ns["__init__"] = make_method(module_name, "QAOA", "__init__", qaoa_init_doc,
                            {Parameter::required("problem"), Parameter::with_default("mixer", py::none()),
                             Parameter::with_default("init_state", py::none())},
                            [](BoundArguments a) {
                                // Stored without checks; a wrong type or a non-callable mixer is
                                // only noticed in run().
                                py::setattr(a[0], "problem", a[1]);
                                py::setattr(a[0], "mixer", a[2]);
                                py::setattr(a[0], "init_state", a[3]);
                                return py::object(py::none());
                            });
    ns["run"] = make_method(module_name, "QAOA", "run", run_doc,
                       {Parameter::with_default("layer", py::none()), Parameter::with_default("loss_type", py::str("default")),
                        Parameter::with_default("optimize_type", py::str("default")),
                        Parameter::with_default("optimizer", py::str("SLSQP")),
                        Parameter::with_default("optimizer_option", py::none())},
                       [](BoundArguments a) { return run(a[0], a[1], a[2], a[3], a[4], a[5]); });
    m.attr("QAOA") = new_class(module_name, "QAOA", py::make_tuple(), ns);
}
