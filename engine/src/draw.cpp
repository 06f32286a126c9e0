#include "velmora/draw.hpp"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

#include "velmora/memory.hpp"

namespace velmora {

namespace {

std::string format_angle(double a) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4g", a);
    return buf;
}

// The label each touched qubit shows in the gate's column.
std::map<Qubit, std::string> gate_labels(const Gate& g) {
    // Labels are built by appending and inserted by emplace: GCC 12 reports
    // false -Wrestrict overlaps for string assignment from literals here.
    std::map<Qubit, std::string> labels;
    const auto q = g.qubits();
    std::string name(g.name());
    for (size_t k = 0; k < g.params().size(); ++k) {
        name += k == 0 ? '(' : ',';
        name += format_angle(g.params()[k]);
    }
    if (!g.params().empty()) name += ')';
    auto put = [&labels](Qubit qubit, std::string_view text) { labels.emplace(qubit, text); };
    switch (g.kind()) {
        case GateKind::CNOT: put(q[0], "*"); put(q[1], "X"); break;
        case GateKind::TOFFOLI: put(q[0], "*"); put(q[1], "*"); put(q[2], "X"); break;
        case GateKind::CZ: put(q[0], "*"); put(q[1], "Z"); break;
        case GateKind::CR: put(q[0], "*"); put(q[1], name); break;
        case GateKind::SWAP: put(q[0], "x"); put(q[1], "x"); break;
        default: put(q[0], name);
    }
    for (Qubit c : g.controls()) put(c, "*");
    return labels;
}

}  // namespace

std::string draw(const Program& program) {
    const Qubit width = program.width();
    // Every row is as long as the widest drawing of all columns: refuse the
    // drawing before building it when its rows, its text and the caller's
    // copy of it cannot fit.
    double row_chars = 16;
    for (const Gate& g : program.circuit().gates()) {
        size_t w = 1;
        for (const auto& [q, text] : gate_labels(g)) w = std::max(w, text.size());
        row_chars += static_cast<double>(w + 2);
    }
    for (const Measurement& m : program.measurements()) row_chars += 3.0 + std::to_string(m.cbit).size();
    check_fits(3.0 * static_cast<double>(width) * (row_chars + 32.0),
               "a drawing of " + std::to_string(width) + " qubit rows and " +
                   std::to_string(program.circuit().size() + program.measurements().size()) + " columns");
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
    for (const Measurement& m : program.measurements()) add_column({{m.qubit, std::string(1, 'M').append(std::to_string(m.cbit))}});
    std::ostringstream out;
    for (const auto& r : rows) out << r << "\n";
    return out.str();
}

}  // namespace velmora
