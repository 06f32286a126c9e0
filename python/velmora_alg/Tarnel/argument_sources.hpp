// The two argument sources of the gate lists (gate_lists.hpp).
#pragma once

#include <pybind11/pybind11.h>

#include <initializer_list>

#include "velmora/gate.hpp"
#include "velmora/types.hpp"

namespace velmora_alg::tarnel {

namespace py = pybind11;

// The caller's arguments of a Python builder, read as the interpreter reads
// them: q_list[k] by subscription each time a gate needs it, the items made
// into gates by the framework's own conversions, n compared by ==, tao
// compared with the built-in min(m) and max(m), recomputed at every test.
// Unused arguments are never touched (m and tao unless n == 2).
class PythonArguments {
public:
    using Item = py::object;

    PythonArguments(py::handle q_list, py::handle n) : q_list_(q_list), n_(n) {}
    PythonArguments(py::handle q_list, py::handle m, py::handle tao, py::handle n)
        : q_list_(q_list), m_(m), tao_(tao), n_(n) {}

    Item item(int k) const;
    velmora::Gate gate(velmora::GateKind kind, std::initializer_list<Item> items,
                       std::initializer_list<double> params) const;
    velmora::Gate controlled(const velmora::Gate& g, const Item& control) const;
    bool features_are(long value) const;
    bool tao_below_min() const;
    bool tao_in_middle() const;

private:
    py::handle q_list_, m_, tao_, n_;
};

// The pipeline's arguments: position k is qubit k, the feature count and the
// threshold tests already decided.
struct FixedArguments {
    using Item = velmora::Qubit;

    long n_features;
    bool below_min = false;
    bool in_middle = false;

    Item item(int k) const { return static_cast<velmora::Qubit>(k); }
    velmora::Gate gate(velmora::GateKind kind, std::initializer_list<Item> items,
                       std::initializer_list<double> params) const {
        return velmora::Gate(kind, std::span(items.begin(), items.size()), std::span(params.begin(), params.size()));
    }
    velmora::Gate controlled(const velmora::Gate& g, Item control) const {
        return g.controlled(std::span(&control, 1));
    }
    bool features_are(long value) const { return n_features == value; }
    bool tao_below_min() const { return below_min; }
    bool tao_in_middle() const { return in_middle; }
};

// The threshold tests of the phase estimation with the interpreter's
// semantics: `tao < min(m)`, and `tao >= min(m) and tao < max(m)`.
bool threshold_below_min(py::handle m, py::handle tao);
bool threshold_in_middle(py::handle m, py::handle tao);

}  // namespace velmora_alg::tarnel
