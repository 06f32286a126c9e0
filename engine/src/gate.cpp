/*
 * Builds, checks and transforms gates held as a kind, their own qubits, their angles and a
 * separate list of extra controls. The table of arities and angle counts drives validation in the
 * constructor, and the trigonometric formulas sit in one single-qubit function that the
 * multi-qubit matrices reuse. Inverting or controlling a gate returns a changed copy and leaves
 * the original as it was. A qubit appears at most once across a gate's own qubits and controls,
 * which the constructor and controlled() enforce by throwing.
 */
#include "velmora/gate.hpp"

#include "velmora/memory.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <unordered_set>

namespace velmora {

namespace {

// Indexed by the numeric value of the GateKind, so the rows must stay in the enum's order. Each
// row holds the name, the number of qubits and the number of angles.
constexpr std::array<GateInfo, 16> gate_table{{
    {"I", 1, 0},    {"H", 1, 0},    {"X", 1, 0},    {"Y", 1, 0},       {"Z", 1, 0},  {"RX", 1, 1},
    {"RY", 1, 1},   {"RZ", 1, 1},   {"U1", 1, 1},   {"U2", 1, 2},      {"U3", 1, 3}, {"CNOT", 2, 0},
    {"CZ", 2, 0},   {"CR", 2, 1},   {"SWAP", 2, 0}, {"TOFFOLI", 3, 0},
}};

using Matrix = std::vector<Complex>;
constexpr Complex i1{0.0, 1.0};

using Matrix2 = std::array<Complex, 4>;

// Row-major, like every matrix here. With theta = pi/2, phi = 0 and lambda = pi, c and s are both
// 1/sqrt(2) and the two phases turn the result into H.
Matrix2 u3_matrix(double theta, double phi, double lambda) {
    const double c = std::cos(theta / 2), s = std::sin(theta / 2);
    return {c, -std::exp(i1 * lambda) * s, std::exp(i1 * phi) * s, std::exp(i1 * (phi + lambda)) * c};
}

// Reads only as many entries of p as the kind has angles. Kinds on two or three qubits throw.
Matrix2 single_qubit_matrix(GateKind kind, const std::array<double, 3>& p) {
    const double r = 1.0 / std::sqrt(2.0);
    switch (kind) {
        case GateKind::I: return {1, 0, 0, 1};
        case GateKind::H: return {r, r, r, -r};
        case GateKind::X: return {0, 1, 1, 0};
        case GateKind::Y: return {0, -i1, i1, 0};
        case GateKind::Z: return {1, 0, 0, -1};
        case GateKind::RX: {
            const double c = std::cos(p[0] / 2), s = std::sin(p[0] / 2);
            return {c, -i1 * s, -i1 * s, c};
        }
        case GateKind::RY: {
            const double c = std::cos(p[0] / 2), s = std::sin(p[0] / 2);
            return {c, -s, s, c};
        }
        case GateKind::RZ: return {std::exp(-i1 * (p[0] / 2)), 0, 0, std::exp(i1 * (p[0] / 2))};
        case GateKind::U1: return {1, 0, 0, std::exp(i1 * p[0])};
        case GateKind::U2: return u3_matrix(std::numbers::pi / 2, p[0], p[1]);
        case GateKind::U3: return u3_matrix(p[0], p[1], p[2]);
        default: throw std::logic_error("not a single-qubit gate");
    }
}

// Embeds the single-qubit matrix `m` acting on local qubit `target` under the
// local controls in `control_bits`, in a dim x dim identity.
Matrix controlled_matrix(int arity, int target, unsigned control_bits, const Matrix2& m) {
    const size_t dim = size_t{1} << arity;
    Matrix out(dim * dim, 0.0);
    for (size_t k = 0; k < dim; ++k) out[k * dim + k] = 1.0;
    const size_t t = size_t{1} << target;
    for (size_t k = 0; k < dim; ++k) {
        // Each pair of states is handled once, from its member with target bit 0, and pairs with a
        // control at 0 keep their identity rows. For arity 2, target 1 and control bits 0b1, only
        // k = 1 passes, k1 is 3, and m lands on rows and columns 1 and 3.
        if ((k & t) || (k & control_bits) != control_bits) continue;
        const size_t k1 = k | t;
        out[k * dim + k] = m[0];
        out[k * dim + k1] = m[1];
        out[k1 * dim + k] = m[2];
        out[k1 * dim + k1] = m[3];
    }
    return out;
}

}  // namespace

const GateInfo& gate_info(GateKind kind) { return gate_table[static_cast<size_t>(kind)]; }

void check_qubit_index(Qubit q) {
    if (q > max_qubit_index)
        throw std::invalid_argument("qubit index " + std::to_string(q) + " is too large");
}

Gate::Gate(GateKind kind, std::span<const Qubit> qubits, std::span<const double> params) : kind_(kind) {
    const auto& info = gate_info(kind);
    // The counts are checked before anything is stored, because the loop and the copy below write
    // into the members without bounds checks.
    if (qubits.size() != static_cast<size_t>(info.arity) || params.size() != static_cast<size_t>(info.n_params))
        throw std::invalid_argument(std::string(info.name) + " takes " + std::to_string(info.arity) +
                                    " qubit(s) and " + std::to_string(info.n_params) + " angle(s)");
    for (size_t k = 0; k < qubits.size(); ++k) {
        check_qubit_index(qubits[k]);
        for (size_t j = 0; j < k; ++j)
            if (qubits[j] == qubits[k])
                throw std::invalid_argument(std::string(info.name) + " acts on qubit " +
                                            std::to_string(qubits[k]) + " twice");
        qubits_[k] = qubits[k];
    }
    std::copy(params.begin(), params.end(), params_.begin());
}

// Covers only the gate's own qubits, not the list added by controlled(). Bit k of a row or column
// index stands for qubits()[k], so CNOT has its control on bit 0 and its target on bit 1.
std::vector<Complex> Gate::matrix() const {
    switch (kind_) {
        case GateKind::CNOT: return controlled_matrix(2, 1, 0b1, single_qubit_matrix(GateKind::X, params_));
        case GateKind::CZ: return controlled_matrix(2, 1, 0b1, single_qubit_matrix(GateKind::Z, params_));
        case GateKind::CR: return controlled_matrix(2, 1, 0b1, single_qubit_matrix(GateKind::U1, params_));
        case GateKind::TOFFOLI: return controlled_matrix(3, 2, 0b11, single_qubit_matrix(GateKind::X, params_));
        case GateKind::SWAP: return {1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
        default: {
            const auto m = single_qubit_matrix(kind_, params_);
            return {m.begin(), m.end()};
        }
    }
}

// Also leaves out the added controls, and throws for kinds on more than one qubit.
std::array<Complex, 4> Gate::single_qubit_unitary() const { return single_qubit_matrix(kind_, params_); }

Gate Gate::dagger() const {
    Gate inverse = *this;
    switch (kind_) {
        case GateKind::RX:
        case GateKind::RY:
        case GateKind::RZ:
        case GateKind::U1:
        case GateKind::CR: inverse.params_[0] = -params_[0]; break;
        // Inverting reverses the order of the two outer phases as well as their signs, so phi and
        // lambda trade places.
        case GateKind::U3: inverse.params_ = {-params_[0], -params_[2], -params_[1]}; break;
        case GateKind::U2:
            // U2 is U3 with theta fixed at pi/2. Its inverse needs theta = -pi/2, which U2 cannot
            // hold, so the kind changes: U2(0, pi) becomes U3(-pi/2, -pi, 0).
            inverse.kind_ = GateKind::U3;
            inverse.params_ = {-std::numbers::pi / 2, -params_[1], -params_[0]};
            break;
        default: break;   // the remaining kinds are their own inverse
    }
    return inverse;
}

Gate Gate::controlled(std::span<const Qubit> extra) const {
    Gate out = *this;
    out.controls_.reserve(controls_.size() + extra.size());
    auto refuse = [this](Qubit c) {
        throw std::invalid_argument("control qubit " + std::to_string(c) + " is already used by the " +
                                    std::string(name()) + " gate");
    };
    // A few controls: compare directly, without allocating. Many: a hash set
    // of the qubits in use, so that long control lists take linear time.
    constexpr size_t direct_limit = 16;
    if (controls_.size() + extra.size() <= direct_limit) {
        for (Qubit c : extra) {
            check_qubit_index(c);
            // Asks the growing copy rather than this gate, so that a qubit listed twice in extra
            // is refused too.
            if (out.touches(c)) refuse(c);
            out.controls_.push_back(c);
        }
        return out;
    }
    // The set's nodes and buckets take about 64 bytes a control.
    check_fits(static_cast<double>(controls_.size() + extra.size()) * (64.0 + sizeof(Qubit)),
               "a gate with " + std::to_string(controls_.size() + extra.size()) + " controls");
    std::unordered_set<Qubit> used(qubits().begin(), qubits().end());
    // The 3 leaves room for the gate's own qubits, at most three, and avoids rehashing while the
    // controls go in.
    used.reserve(controls_.size() + extra.size() + 3);
    used.insert(controls_.begin(), controls_.end());
    for (Qubit c : extra) {
        check_qubit_index(c);
        // Insertion fails for one of the gate's own qubits, an existing control or an earlier
        // entry of extra, which are the same cases the short path refuses.
        if (!used.insert(c).second) refuse(c);
        out.controls_.push_back(c);
    }
    return out;
}

bool Gate::touches(Qubit q) const {
    const auto own = qubits();
    return std::find(own.begin(), own.end(), q) != own.end() ||
           std::find(controls_.begin(), controls_.end(), q) != controls_.end();
}

Qubit Gate::max_qubit() const {
    const auto own = qubits();
    // The dereference is valid because every kind in the table has at least one qubit.
    Qubit m = *std::max_element(own.begin(), own.end());
    for (Qubit c : controls_) m = std::max(m, c);
    return m;
}

}  // namespace velmora
