// velmora_alg.QAOA.lorvath: XY mixers and the mixer and initial-state
// factories of constrained QAOA. Blocks are built through the engine; the
// caller's qubit sequences, domains and angles are read with the
// interpreter's len(), indexing, iteration, multiplication and equality.
#include <pybind11/pybind11.h>

#include <array>
#include <numbers>
#include <optional>
#include <vector>

#include "arg_checks.hpp"
#include "circuit_limits.hpp"
#include "convert.hpp"
#include "error_text.hpp"
#include "finite_checks.hpp"
#include "framework_gates.hpp"
#include "lorvath_docs.hpp"
#include "module_imports.hpp"
#include "py_function.hpp"
#include "python_ops.hpp"
#include "velmora/circuit.hpp"

namespace py = pybind11;

namespace velmora_alg::lorvath {

namespace {

using velmora::Circuit;
using velmora::Gate;
using velmora::GateKind;
using velmora::Qubit;

constexpr double half_pi = std::numbers::pi / 2;
constexpr unsigned long long gates_per_block = 8;

// An angle object converted to radians the first time a gate needs it, as
// the gate factory would convert it there.
// A non-finite angle, or one whose multiple leaves the doubles, is refused
// there too, under the caller's name for it.
class LazyAngle {
public:
    LazyAngle(py::object angle, py::handle given, const char* name)
        : angle_(std::move(angle)), given_(py::reinterpret_borrow<py::object>(given)), name_(name) {}
    double value() {
        if (!value_) {
            const double v = velmora::bind::to_angle(angle_);
            if (!std::isfinite(v)) {
                require_finite(given_, name_);
                require_finite_result(v, "the rotation angle");
            }
            value_ = v;
        }
        return *value_;
    }

private:
    py::object angle_;
    py::object given_;   // the caller's value, which angle_ is a multiple of
    const char* name_;
    std::optional<double> value_;
};

// The eight gates of the XY block. q1 and q2 are converted by the caller in
// that order (the first two gates convert them); CNOT refuses q1 == q2 before
// the angle is first read, as the factories do in this order.
void append_iswap(Circuit& c, Qubit q1, Qubit q2, LazyAngle& angle) {
    const std::array<Qubit, 2> pair{q1, q2};
    c.append(rotation_gate(GateKind::RX, q1, half_pi));
    c.append(rotation_gate(GateKind::RX, q2, half_pi));
    c.append(Gate(GateKind::CNOT, pair));
    const double a = angle.value();
    c.append(rotation_gate(GateKind::RX, q1, a));
    c.append(rotation_gate(GateKind::RZ, q2, a));
    c.append(Gate(GateKind::CNOT, pair));
    c.append(rotation_gate(GateKind::RX, q1, -half_pi));
    c.append(rotation_gate(GateKind::RX, q2, -half_pi));
}

// The elements of a qubit sequence, each fetched by qlist[i] and converted at
// its first use, then kept: blocks reuse positions many times.
class Positions {
public:
    Positions(py::handle qlist, size_t n) : qlist_(qlist), items_(n), qubits_(n) {}

    void fetch(size_t i) {
        if (!items_[i]) items_[i] = item(qlist_, static_cast<Py_ssize_t>(i));
    }
    Qubit qubit(size_t i) {
        fetch(i);
        if (!qubits_[i]) qubits_[i] = velmora::bind::to_qubit(items_[i]);
        return *qubits_[i];
    }
    py::handle sequence() const { return qlist_; }

private:
    py::handle qlist_;
    std::vector<py::object> items_;
    std::vector<std::optional<Qubit>> qubits_;
};

// iswap(qlist[i], qlist[j], b): both items are taken before either converts.
void append_block(Circuit& c, Positions& positions, size_t i, size_t j, LazyAngle& b) {
    positions.fetch(i);
    positions.fetch(j);
    const Qubit q1 = positions.qubit(i);
    const Qubit q2 = positions.qubit(j);
    append_iswap(c, q1, q2, b);
}

// -2 * value, by the interpreter's multiplication (-2 on the left).
py::object block_angle(py::handle value) {
    const py::object minus_two = checked(PyLong_FromLong(-2));
    return checked(PyNumber_Multiply(minus_two.ptr(), value.ptr()));
}

Circuit parity_partition_xy_mixer(py::handle qlist, py::handle beta) {
    const size_t q_num = length(qlist);
    Circuit cir;
    LazyAngle b(block_angle(beta), beta, "beta");
    require_list_length(q_num, "qlist");
    if (q_num == 1) {
        const py::object q = item(qlist, 0);
        const Qubit qubit = velmora::bind::to_qubit(q);
        cir.append(rotation_gate(GateKind::RX, qubit, b.value()));
        return cir;
    }
    const unsigned long long blocks = q_num == 2 ? 1 : (q_num % 2 == 0 ? q_num : q_num - 1);
    require_gate_budget(blocks * gates_per_block, "the parity-partition XY mixer");
    Positions positions(qlist, q_num);
    if (q_num == 2) {
        append_block(cir, positions, 0, 1, b);
        return cir;
    }
    for (size_t i = 0; i < q_num; i += 2)
        if (i + 1 < q_num) append_block(cir, positions, i, i + 1, b);
    for (size_t i = 1; i < q_num; i += 2) {
        if (i + 1 < q_num) {
            append_block(cir, positions, i, i + 1, b);
        } else {
            // The closing block: qlist[-1] (indexed as such) with qlist[0].
            const py::object last = item(qlist, -1);
            positions.fetch(0);
            const Qubit q1 = velmora::bind::to_qubit(last);
            const Qubit q2 = positions.qubit(0);
            append_iswap(cir, q1, q2, b);
        }
    }
    return cir;
}

// The masks of the complete mixer: every non-empty subset of the bit
// positions 0 .. k1-1, by size, each size in lexicographic order of its
// increasing position tuples (itertools.combinations(range(k1), s)).
std::vector<size_t> mask_order(size_t k1) {
    std::vector<size_t> masks;
    for (size_t s = 1; s <= k1; ++s) {
        std::vector<size_t> combo(s);
        for (size_t j = 0; j < s; ++j) combo[j] = j;
        while (true) {
            size_t mask = 0;
            for (size_t j : combo) mask |= size_t{1} << j;
            masks.push_back(mask);
            // Next combination: raise the rightmost position that can rise.
            size_t j = s;
            while (j > 0 && combo[j - 1] == k1 - s + (j - 1)) --j;
            if (j == 0) break;
            ++combo[j - 1];
            for (size_t r = j; r < s; ++r) combo[r] = combo[r - 1] + 1;
        }
    }
    return masks;
}

Circuit complete_xy_mixer(py::handle qlist, py::handle angle) {
    const size_t q_num = length(qlist);
    LazyAngle b(block_angle(angle), angle, "angle");
    require_list_length(q_num, "qlist");
    const unsigned long long pairs = q_num < 2 ? 0 : static_cast<unsigned long long>(q_num) * (q_num - 1) / 2;
    require_gate_budget(pairs * gates_per_block, "the complete XY mixer");
    size_t k1 = 0;
    for (size_t m = 1; m < q_num; m *= 2) ++k1;
    Circuit cir;
    Positions positions(qlist, q_num);
    // Each unordered pair once, (smaller, larger), in the layer of its mask.
    for (size_t mask : mask_order(k1))
        for (size_t first = 0; first < q_num; ++first) {
            const size_t second = first ^ mask;
            if (second < q_num && first < second) append_block(cir, positions, first, second, b);
        }
    return cir;
}

// What `cir << obj` appends: a gate, or the gates of a circuit; anything else
// is refused by the framework's own <<.
void append_object(Circuit& cir, py::handle obj) {
    if (py::isinstance<Gate>(obj)) {
        cir.append(obj.cast<const Gate&>());
    } else if (py::isinstance<Circuit>(obj)) {
        cir.append(obj.cast<const Circuit&>());
    } else {
        const py::object empty = py::cast(Circuit());
        checked(PyNumber_Lshift(empty.ptr(), obj.ptr()));
        cir.append(empty.cast<const Circuit&>());
    }
}

void append_checked(Circuit& cir, const Circuit& part, const char* what) {
    require_gate_budget(static_cast<unsigned long long>(cir.size()) + part.size(), what);
    cir.append(part);
}

// Calls visit(q_domain) for each domain of qlist, by the closures' rules for
// `domains`: an exact int cuts qlist into equal blocks, an exact list holds
// the domains, None makes one domain per position, anything else none.
template <class Visit>
void for_each_domain(py::handle domains, py::handle qlist, size_t q_num, const char* divisibility_message,
                     Visit visit) {
    // q_domain = [qlist[i] for i in positions]
    auto domain_of_range = [&](size_t start, size_t stop) {
        py::list q_domain;
        for (size_t i = start; i < stop; ++i) q_domain.append(item(qlist, static_cast<Py_ssize_t>(i)));
        return q_domain;
    };
    if (Py_IS_TYPE(domains.ptr(), &PyLong_Type)) {
        const py::object n = checked(PyLong_FromSize_t(q_num));
        const py::object remainder = checked(PyNumber_Remainder(n.ptr(), domains.ptr()));
        if (compare(remainder, py::int_(0), Py_NE)) throw py::value_error(divisibility_message);
        const py::object features =
            checked(PyNumber_Long(checked(PyNumber_TrueDivide(n.ptr(), domains.ptr())).ptr()));
        require_list_length(q_num, "qlist");
        // range(0, n, features) raises the interpreter's error for a zero step
        // and is empty for a negative one.
        checked(PyObject_CallFunctionObjArgs(
            reinterpret_cast<PyObject*>(&PyRange_Type), py::int_(0).ptr(), n.ptr(), features.ptr(), nullptr));
        if (compare(features, py::int_(0), Py_LE)) return;
        const auto size = features.cast<size_t>();
        for (size_t start = 0; start < q_num; start += size) visit(domain_of_range(start, std::min(start + size, q_num)));
        return;
    }
    if (Py_IS_TYPE(domains.ptr(), &PyList_Type)) {
        const py::object domain_iter = checked(PyObject_GetIter(domains.ptr()));
        while (PyObject* next = PyIter_Next(domain_iter.ptr())) {
            const py::object domain = py::reinterpret_steal<py::object>(next);
            py::list q_domain;
            const py::object position_iter = checked(PyObject_GetIter(domain.ptr()));
            while (PyObject* position = PyIter_Next(position_iter.ptr())) {
                const py::object i = py::reinterpret_steal<py::object>(position);
                require_list_length(static_cast<unsigned long long>(PyList_GET_SIZE(q_domain.ptr())) + 1, "a domain");
                q_domain.append(checked(PyObject_GetItem(qlist.ptr(), i.ptr())));
            }
            if (PyErr_Occurred()) throw py::error_already_set();
            visit(q_domain);
        }
        if (PyErr_Occurred()) throw py::error_already_set();
        return;
    }
    if (domains.is_none()) {
        require_list_length(q_num, "qlist");
        for (size_t i = 0; i < q_num; ++i) visit(domain_of_range(i, i + 1));
    }
}

py::object mixer_circuit(py::handle domains, py::handle mixer_type, py::handle qlist, py::handle angle) {
    const size_t q_num = length(qlist);
    Circuit cir;
    const py::str pxy("PXY"), cxy("CXY");
    for_each_domain(domains, qlist, q_num, "q_num should be divisible by domains", [&](const py::list& q_domain) {
        if (compare(mixer_type, pxy, Py_EQ))
            append_checked(cir, parity_partition_xy_mixer(q_domain, angle), "the mixer circuit");
        else if (compare(mixer_type, cxy, Py_EQ))
            append_checked(cir, complete_xy_mixer(q_domain, angle), "the mixer circuit");
        else
            throw py::value_error("mixer_type should be one of PXY or CXY");
    });
    return py::cast(std::move(cir));
}

py::object init_state_circuit(const py::module_& m, py::handle domains, py::handle k, py::handle compress,
                              py::handle qlist) {
    const size_t q_num = length(qlist);
    Circuit cir;
    const py::int_ one(1);
    for_each_domain(domains, qlist, q_num, "The number of qubits is not divisible by the number of domains.",
                    [&](const py::list& q_domain) {
                        // This module's own wrappers, looked up as globals at each call.
                        const py::object state = compare(k, one, Py_EQ)
                                                     ? m.attr("linear_w_state")(q_domain, compress)
                                                     : m.attr("prepare_dicke_state")(q_domain, k, compress);
                        Circuit part;
                        append_object(part, state);
                        append_checked(cir, part, "the initial-state circuit");
                    });
    return py::cast(std::move(cir));
}

void define_mixers(py::module_& m) {
    def_function(m, function_def("iswap", docs::iswap_doc, {required("q1"), required("q2"), required("angle")}),
                 [](BoundArguments a) {
                     Circuit xycir;
                     LazyAngle angle(py::reinterpret_borrow<py::object>(a[2]), a[2], "angle");
                     const Qubit q1 = velmora::bind::to_qubit(a[0]);
                     const Qubit q2 = velmora::bind::to_qubit(a[1]);
                     append_iswap(xycir, q1, q2, angle);
                     return py::cast(std::move(xycir));
                 });
    def_function(m, function_def("parity_partition_xy_mixer", docs::parity_doc, {required("qlist"), required("beta")}),
                 [](BoundArguments a) { return py::cast(parity_partition_xy_mixer(a[0], a[1])); });
    def_function(m, function_def("complete_xy_mixer", docs::complete_doc, {required("qlist"), required("angle")}),
                 [](BoundArguments a) { return py::cast(complete_xy_mixer(a[0], a[1])); });
}

void define_factories(py::module_& m) {
    const std::string module_name = m.attr("__name__").cast<std::string>();
    def_function(
        m,
        function_def("xy_mixer", docs::xy_mixer_doc,
                     {required("domains"), Parameter::with_default("mixer_type", py::str("PXY"))}),
        [module_name](BoundArguments a) {
            const py::object domains = py::reinterpret_borrow<py::object>(a[0]);
            const py::object mixer_type = py::reinterpret_borrow<py::object>(a[1]);
            return make_function(FunctionDef{"mixer_circuit", "xy_mixer.<locals>.mixer_circuit", module_name,
                                             docs::mixer_circuit_doc, {required("qlist"), required("angle")},
                                             std::nullopt},
                                 [domains, mixer_type](BoundArguments c) {
                                     return mixer_circuit(domains, mixer_type, c[0], c[1]);
                                 });
        });
    def_function(m,
                 function_def("init_d_state", docs::init_d_state_doc,
                              {required("domains"), Parameter::with_default("k", py::int_(1)),
                               Parameter::with_default("compress", py::bool_(true))}),
                 [m, module_name](BoundArguments a) {
                     const py::object domains = py::reinterpret_borrow<py::object>(a[0]);
                     const py::object k = py::reinterpret_borrow<py::object>(a[1]);
                     const py::object compress = py::reinterpret_borrow<py::object>(a[2]);
                     return make_function(FunctionDef{"init_state_circuit", "init_d_state.<locals>.init_state_circuit",
                                                      module_name, docs::init_state_circuit_doc, {required("qlist")},
                                                      std::nullopt},
                                          [m, domains, k, compress](BoundArguments c) {
                                              return init_state_circuit(m, domains, k, compress, c[0]);
                                          });
                 });
}

// The wrappers call olvenn's functions through the module bound at load,
// looked up at each call, with the arguments positionally and unchanged.
void define_wrappers(py::module_& m) {
    def_function(m,
                 function_def("prepare_dicke_state", docs::prepare_dicke_doc,
                              {required("q_list"), required("k"), Parameter::with_default("compress", py::bool_(true))}),
                 [m](BoundArguments a) { return m.attr("olvenn").attr("prepare_dicke_state")(a[0], a[1], a[2]); });
    def_function(m,
                 function_def("linear_w_state", docs::linear_w_doc,
                              {required("q_list"), Parameter::with_default("compress", py::bool_(true))}),
                 [m](BoundArguments a) { return m.attr("olvenn").attr("linear_w_state")(a[0], a[1]); });
}

}  // namespace

}  // namespace velmora_alg::lorvath

PYBIND11_MODULE(lorvath, m) {
    using namespace velmora_alg;
    m.doc() = lorvath::docs::module_doc;
    m.attr("np") = py::module_::import("numpy");
    import_names(m, "itertools", {"combinations"});
    import_names(m, "velmora3.core", {"QCircuit", "RX", "CNOT", "RZ"});
    // from . import olvenn
    const std::string name = m.attr("__name__").cast<std::string>();
    const std::string package = name.substr(0, name.rfind('.'));
    m.attr("olvenn") = py::module_::import((package + ".olvenn").c_str());
    lorvath::define_mixers(m);
    lorvath::define_factories(m);
    lorvath::define_wrappers(m);
}
