/*
 * Translates a gate into one of a few kernel operations and dispatches it. lower() folds the
 * controls into a bit mask and computes the coefficients once; relabel() can then rename the
 * qubits for a smaller state, and apply_op() passes the stored values to the matching kernel.
 */
#include "gate_op.hpp"

#include <bit>
#include <cmath>

#include "velmora/kernels.hpp"

namespace velmora {

namespace {

constexpr Complex i1{0.0, 1.0};

// q must be below 64, the width of the mask.
Index bit(Qubit q) { return Index{1} << q; }

Index relabel_mask(Index mask, const std::array<Qubit, 64>& local) {
    Index out = 0;
    // Each round moves the lowest set bit and then clears it. With local[0] = 1 and local[2] = 0,
    // the mask 0b101 becomes 0b11.
    while (mask) {
        out |= bit(local[static_cast<size_t>(std::countr_zero(mask))]);
        mask &= mask - 1;
    }
    return out;
}

}  // namespace

Index GateOp::touched() const {
    switch (kind) {
        case Kind::Identity: return 0;
        // A phase has no target: the field keeps its default 0, and adding it would wrongly report
        // qubit 0.
        case Kind::Phase: return controls;
        case Kind::Swap: return controls | bit(target) | bit(other);
        default: return controls | bit(target);
    }
}

GateOp lower(const Gate& gate) {
    GateOp op;
    for (Qubit c : gate.controls()) op.controls |= bit(c);
    const auto q = gate.qubits();
    const auto p = gate.params();
    using K = GateOp::Kind;
    // The gate's own qubits join the controls, since the phase multiplies just the amplitudes
    // where all of them read 1. CZ and CR therefore need no distinction between control and
    // target.
    auto phase = [&](Index mask, Complex value) {
        op.kind = K::Phase;
        op.controls |= mask;
        op.c[0] = value;
    };
    switch (gate.kind()) {
        case GateKind::I: op.kind = K::Identity; break;
        case GateKind::X: op.kind = K::Flip; op.target = q[0]; break;
        case GateKind::CNOT: op.kind = K::Flip; op.target = q[1]; op.controls |= bit(q[0]); break;
        case GateKind::TOFFOLI:
            op.kind = K::Flip;
            op.target = q[2];
            op.controls |= bit(q[0]) | bit(q[1]);
            break;
        case GateKind::SWAP: op.kind = K::Swap; op.target = q[0]; op.other = q[1]; break;
        case GateKind::Z: phase(bit(q[0]), -1.0); break;
        case GateKind::CZ: phase(bit(q[0]) | bit(q[1]), -1.0); break;
        case GateKind::U1: phase(bit(q[0]), std::exp(i1 * p[0])); break;
        case GateKind::CR: phase(bit(q[0]) | bit(q[1]), std::exp(i1 * p[0])); break;
        case GateKind::RZ:
            // Not a Phase, because both values of the target pick up a factor.
            op.kind = K::Diagonal;
            op.target = q[0];
            op.c[0] = std::exp(-i1 * (p[0] / 2));
            op.c[1] = std::exp(i1 * (p[0] / 2));
            break;
        default:
            op.kind = K::Dense;
            op.target = q[0];
            op.c = gate.single_qubit_unitary();
    }
    return op;
}

GateOp relabel(const GateOp& op, const std::array<Qubit, 64>& local) {
    GateOp out = op;
    // Kinds without a target or other qubit map the default 0 here, and apply_op() ignores the
    // result.
    out.target = local[op.target];
    out.other = local[op.other];
    out.controls = relabel_mask(op.controls, local);
    return out;
}

void apply_op(Complex* s, Qubit n, const GateOp& op, bool parallel) {
    using K = GateOp::Kind;
    switch (op.kind) {
        case K::Identity: return;
        case K::Dense: kernels::dense_single(s, n, op.target, op.controls, op.c.data(), parallel); return;
        case K::Diagonal: kernels::diagonal_single(s, n, op.target, op.controls, op.c[0], op.c[1], parallel); return;
        case K::Flip: kernels::flip_single(s, n, op.target, op.controls, parallel); return;
        case K::Swap: kernels::swap_pair(s, n, op.target, op.other, op.controls, parallel); return;
        case K::Phase: kernels::phase_on_mask(s, n, op.controls, op.c[0], parallel); return;
    }
}

}  // namespace velmora
