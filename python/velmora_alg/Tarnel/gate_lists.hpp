// The fixed gate lists of the principal component circuits: the two-bit phase
// estimation and its reverse, the register transitions and the flag circuit.
//
// Each builder is written once over an argument source `S`, which says what
// the gates are made of and answers the branch tests at the moment the list
// reaches them:
//
//   S::Item                      what a position of the qubit list yields
//   item(k)                      position k of the qubit list
//   gate(kind, {items}, {angles}) a gate from items and angles
//   controlled(gate, item)       gate.control(item)
//   features_are(v)              n == v
//   tao_below_min()              tao < min(m)
//   tao_in_middle()              tao >= min(m) and tao < max(m)
//
// The Python builders use a source that reads the caller's objects with the
// interpreter's semantics (so errors arise in the order the lists meet them);
// the pipeline uses one over the fixed qubits 0 .. 7 and decided branches.
#pragma once

#include <array>
#include <initializer_list>
#include <numbers>

#include "velmora/circuit.hpp"
#include "velmora/gate.hpp"

namespace velmora_alg::tarnel {

// Positions of the qubit list and their roles.
inline constexpr int flag_qubit = 0;
inline constexpr int register_high = 1;   // register value 2*q1 + q2
inline constexpr int register_low = 2;
inline constexpr int data_qubit = 3;      // first data qubit with four features
inline constexpr int second_data_qubit = 4;
inline constexpr int scratch_qubit = 7;   // four-feature transitions only

namespace angles {
inline constexpr double pi = std::numbers::pi;
inline constexpr double half = pi / 2;
inline constexpr double quarter = pi / 4;
inline constexpr double five_quarters = 5 * pi / 4;
inline constexpr double three_quarters = 3 * pi / 4;
}  // namespace angles

// One row of the four-feature block: `kind` on `first` (and `second`), with
// `angle` for CR, or a Y on `first` controlled by `control`.
struct BlockRow {
    velmora::GateKind kind;
    int first;
    int second;    // -1: single-qubit gate
    double angle;  // CR only
    int control;   // -1: no control
};

namespace rows {
using velmora::GateKind;
constexpr BlockRow x(int q) { return {GateKind::X, q, -1, 0.0, -1}; }
constexpr BlockRow cr(int c, int t, double a) { return {GateKind::CR, c, t, a, -1}; }
constexpr BlockRow cnot(int c, int t) { return {GateKind::CNOT, c, t, 0.0, -1}; }
constexpr BlockRow controlled_y(int target, int control) { return {GateKind::Y, target, -1, 0.0, control}; }
}  // namespace rows

// The four-feature block of the forward circuit: a phase i^(2*q3 + q4) on the
// data qubits under q2, and its square under q1. The reverse circuit runs it
// backwards with every CR angle negated (every other gate is its own inverse).
inline constexpr std::array<BlockRow, 28> four_feature_block = {
    rows::x(3),                  rows::cr(3, 4, angles::quarter), rows::cnot(2, 3),
    rows::cr(3, 4, -angles::quarter), rows::cnot(2, 3),           rows::cr(2, 4, angles::quarter),
    rows::x(3),                  rows::controlled_y(4, 3),        rows::cnot(3, 4),
    rows::cnot(2, 3),            rows::cnot(3, 4),                rows::controlled_y(4, 3),
    rows::cnot(2, 3),            rows::controlled_y(4, 2),        rows::cnot(2, 4),
    rows::cr(3, 4, angles::quarter), rows::cnot(2, 3),            rows::cr(3, 4, -angles::quarter),
    rows::cnot(2, 3),            rows::cr(2, 4, angles::quarter), rows::controlled_y(3, 1),
    rows::cnot(1, 3),            rows::cnot(4, 1),                rows::cnot(1, 3),
    rows::controlled_y(3, 1),    rows::cnot(4, 1),                rows::controlled_y(3, 4),
    rows::cnot(4, 3),
};

namespace detail {

using velmora::GateKind;

template <class S>
void append(velmora::Circuit& qc, const S& s, GateKind kind, std::initializer_list<typename S::Item> items,
            std::initializer_list<double> params = {}) {
    qc.append(s.gate(kind, items, params));
}

template <class S>
void append_controlled(velmora::Circuit& qc, const S& s, GateKind kind, int target, std::initializer_list<double> params,
                       int control) {
    const velmora::Gate g = s.gate(kind, {s.item(target)}, params);
    qc.append(s.controlled(g, s.item(control)));
}

template <class S>
void append_row(velmora::Circuit& qc, const S& s, const BlockRow& row, bool inverted) {
    if (row.control >= 0) {
        append_controlled(qc, s, row.kind, row.first, {}, row.control);
    } else if (row.second < 0) {
        append(qc, s, row.kind, {s.item(row.first)});
    } else if (row.kind == GateKind::CR) {
        append(qc, s, row.kind, {s.item(row.first), s.item(row.second)}, {inverted ? -row.angle : row.angle});
    } else {
        append(qc, s, row.kind, {s.item(row.first), s.item(row.second)});
    }
}

}  // namespace detail

template <class S>
velmora::Circuit phase_estimation_circuit(const S& s) {
    using velmora::GateKind;
    using detail::append;
    velmora::Circuit qc;
    append(qc, s, GateKind::H, {s.item(register_high)});
    append(qc, s, GateKind::H, {s.item(register_low)});
    if (s.features_are(2)) {
        detail::append_controlled(qc, s, GateKind::U3, data_qubit, {-angles::half, -angles::half, angles::half},
                                  register_low);
        if (s.tao_below_min()) {
            append(qc, s, GateKind::U1, {s.item(register_low)}, {angles::five_quarters});
            append(qc, s, GateKind::CNOT, {s.item(register_high), s.item(data_qubit)});
            append(qc, s, GateKind::U1, {s.item(register_high)}, {angles::pi});
        }
        if (s.tao_in_middle()) {
            append(qc, s, GateKind::U1, {s.item(register_low)}, {angles::three_quarters});
            append(qc, s, GateKind::CNOT, {s.item(register_high), s.item(data_qubit)});
        }
    }
    if (s.features_are(4))
        for (const BlockRow& row : four_feature_block) detail::append_row(qc, s, row, false);
    // The two-qubit inverse Fourier transform of the register.
    append(qc, s, GateKind::SWAP, {s.item(register_high), s.item(register_low)});
    append(qc, s, GateKind::H, {s.item(register_low)});
    append(qc, s, GateKind::CR, {s.item(register_high), s.item(register_low)}, {-angles::half});
    append(qc, s, GateKind::H, {s.item(register_high)});
    return qc;
}

template <class S>
velmora::Circuit phase_estimation_reverse_circuit(const S& s) {
    using velmora::GateKind;
    using detail::append;
    velmora::Circuit qc;
    append(qc, s, GateKind::H, {s.item(register_high)});
    detail::append_controlled(qc, s, GateKind::U1, register_low, {angles::half}, register_high);
    append(qc, s, GateKind::H, {s.item(register_low)});
    append(qc, s, GateKind::SWAP, {s.item(register_high), s.item(register_low)});
    if (s.features_are(2)) {
        if (s.tao_below_min()) {
            append(qc, s, GateKind::U1, {s.item(register_high)}, {-angles::pi});
            append(qc, s, GateKind::CNOT, {s.item(register_high), s.item(data_qubit)});
            append(qc, s, GateKind::U1, {s.item(register_low)}, {-angles::five_quarters});
        }
        if (s.tao_in_middle()) {
            append(qc, s, GateKind::CNOT, {s.item(register_high), s.item(data_qubit)});
            append(qc, s, GateKind::U1, {s.item(register_low)}, {-angles::three_quarters});
        }
        // (I - iX)/sqrt(2), the inverse of the forward U3.
        detail::append_controlled(qc, s, GateKind::U3, data_qubit, {-angles::half, angles::half, -angles::half},
                                  register_low);
    }
    if (s.features_are(4))
        for (auto row = four_feature_block.rbegin(); row != four_feature_block.rend(); ++row)
            detail::append_row(qc, s, *row, true);
    append(qc, s, GateKind::H, {s.item(register_high)});
    append(qc, s, GateKind::H, {s.item(register_low)});
    return qc;
}

template <class S>
velmora::Circuit transition_circuit(const S& s) {
    using velmora::GateKind;
    using detail::append;
    velmora::Circuit qc;
    append(qc, s, GateKind::X, {s.item(register_low)});
    if (s.features_are(2)) append(qc, s, GateKind::CNOT, {s.item(register_low), s.item(register_high)});
    if (s.features_are(4)) {
        append(qc, s, GateKind::TOFFOLI, {s.item(register_high), s.item(register_low), s.item(scratch_qubit)});
        append(qc, s, GateKind::X, {s.item(register_low)});
        append(qc, s, GateKind::CNOT, {s.item(scratch_qubit), s.item(register_high)});
    }
    return qc;
}

template <class S>
velmora::Circuit transition_reverse_circuit(const S& s) {
    using velmora::GateKind;
    using detail::append;
    velmora::Circuit qc;
    if (s.features_are(2)) append(qc, s, GateKind::CNOT, {s.item(register_low), s.item(register_high)});
    if (s.features_are(4)) {
        append(qc, s, GateKind::CNOT, {s.item(scratch_qubit), s.item(register_high)});
        append(qc, s, GateKind::X, {s.item(register_low)});
        append(qc, s, GateKind::TOFFOLI, {s.item(register_high), s.item(register_low), s.item(scratch_qubit)});
    }
    append(qc, s, GateKind::X, {s.item(register_low)});
    return qc;
}

// q0 ^= (q1 OR q2): the Toffoli flips q0 when both register qubits are 0, the
// closing X turns that into a flip whenever either is 1.
template <class S>
velmora::Circuit flag_circuit(const S& s) {
    using velmora::GateKind;
    using detail::append;
    velmora::Circuit qc;
    append(qc, s, GateKind::X, {s.item(register_high)});
    append(qc, s, GateKind::X, {s.item(register_low)});
    append(qc, s, GateKind::TOFFOLI, {s.item(register_high), s.item(register_low), s.item(flag_qubit)});
    append(qc, s, GateKind::X, {s.item(register_high)});
    append(qc, s, GateKind::X, {s.item(register_low)});
    append(qc, s, GateKind::X, {s.item(flag_qubit)});
    return qc;
}

}  // namespace velmora_alg::tarnel
