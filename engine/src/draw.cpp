#include "velmora/draw.hpp"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

namespace velmora {

namespace {

std::string format_angle(double a) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4g", a);
    return buf;
}

// The label each touched qubit shows in the gate's column.
std::map<Qubit, std::string> gate_labels(const Gate& g) {
    std::map<Qubit, std::string> labels;
    const auto q = g.qubits();
    std::string params;
    for (double p : g.params()) params += (params.empty() ? "" : ",") + format_angle(p);
    const std::string name = std::string(g.name()) + (params.empty() ? "" : "(" + params + ")");
    switch (g.kind()) {
        case GateKind::CNOT: labels[q[0]] = "*"; labels[q[1]] = "X"; break;
        case GateKind::TOFFOLI: labels[q[0]] = "*"; labels[q[1]] = "*"; labels[q[2]] = "X"; break;
        case GateKind::CZ: labels[q[0]] = "*"; labels[q[1]] = "Z"; break;
        case GateKind::CR: labels[q[0]] = "*"; labels[q[1]] = name; break;
        case GateKind::SWAP: labels[q[0]] = "x"; labels[q[1]] = "x"; break;
        default: labels[q[0]] = name;
    }
    for (Qubit c : g.controls()) labels[c] = "*";
    return labels;
}

}  // namespace

std::string draw(const Program& program) {
    const Qubit width = program.width();
    std::vector<std::string> rows(width);
    for (Qubit q = 0; q < width; ++q) rows[q] = "q_" + std::to_string(q) + ": ";
    const size_t prefix = rows.empty() ? 0 : rows.back().size();
    for (auto& r : rows) r.resize(prefix, ' ');
    auto add_column = [&](const std::map<Qubit, std::string>& labels) {
        size_t w = 1;
        for (const auto& [q, text] : labels) w = std::max(w, text.size());
        const Qubit lo = labels.begin()->first, hi = labels.rbegin()->first;
        for (Qubit q = 0; q < width; ++q) {
            auto it = labels.find(q);
            const char fill = (q > lo && q < hi && it == labels.end()) ? '|' : '-';
            std::string cell = it != labels.end() ? it->second : std::string(1, fill);
            rows[q] += "-" + cell + std::string(w - cell.size(), '-') + "-";
        }
    };
    for (const Gate& g : program.circuit().gates()) add_column(gate_labels(g));
    for (const Measurement& m : program.measurements()) add_column({{m.qubit, "M" + std::to_string(m.cbit)}});
    std::ostringstream out;
    for (const auto& r : rows) out << r << "\n";
    return out.str();
}

}  // namespace velmora
