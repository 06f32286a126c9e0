/*
 * Parses, prints, multiplies and sums Pauli strings, and turns sums of them into matrices or
 * expectation values. A string is a list of factors in ascending qubit order, one per qubit, with
 * the empty list as the identity; parsing sets up that order and the merge in multiply depends on
 * it. An operator maps strings to complex coefficients. For numeric work a string is reduced to
 * two bit masks and a power of i, after a width check.
 */
#include "velmora/pauli.hpp"

#include <algorithm>
#include <bit>
#include <optional>
#include <stdexcept>

#include "index_iteration.hpp"
#include "velmora/cancel.hpp"

namespace velmora {

namespace {

// Indexed by the numeric value of Pauli, so the order must match X = 0, Y = 1, Z = 2, which
// multiply_letters also counts on.
constexpr char letter_chars[] = {'X', 'Y', 'Z'};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Appending, rather than "'" + std::string(...), keeps GCC 12 from a false
// -Wrestrict warning on the inlined concatenation.
std::string quote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.append(1, '\'').append(text).append(1, '\'');
    return out;
}

[[noreturn]] void bad_string(std::string_view text, const std::string& why) {
    throw std::invalid_argument(std::string("invalid Pauli string ").append(quote(text)).append(": ").append(why));
}

// `text` is the whole input, used only in error messages. The token must not be empty, as its
// first character is read unchecked; parse_pauli_string cuts tokens of at least one character.
PauliFactor parse_factor(std::string_view text, std::string_view token) {
    const std::string quoted = quote(token);
    Pauli letter{};
    switch (token[0]) {
        case 'X': letter = Pauli::X; break;
        case 'Y': letter = Pauli::Y; break;
        case 'Z': letter = Pauli::Z; break;
        default: bad_string(text, "unknown letter in " + quoted + " (expected X, Y or Z then a qubit index)");
    }
    const std::string_view digits = token.substr(1);
    if (digits.empty()) bad_string(text, quoted + " has no qubit index");
    if (digits[0] == '-') bad_string(text, "negative qubit index in " + quoted);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        bad_string(text, quoted + " is not a letter X, Y or Z followed by a qubit index");
    std::uint64_t qubit = 0;
    for (char c : digits) {
        // The limit is tested after each digit, so a very long index is refused before the number
        // can wrap around. Leading zeros are accepted: X007 means qubit 7.
        qubit = qubit * 10 + static_cast<std::uint64_t>(c - '0');
        if (qubit > max_qubit_index)
            bad_string(text, "qubit index in " + quoted + " is too large (at most " +
                                 std::to_string(max_qubit_index) + ")");
    }
    return {static_cast<Qubit>(qubit), letter};
}

// a·b for single-qubit Paulis: (letter, or none for the identity; phase power of i).
std::pair<std::optional<Pauli>, int> multiply_letters(Pauli a, Pauli b) {
    if (a == b) return {std::nullopt, 0};
    const int ia = static_cast<int>(a), ib = static_cast<int>(b);
    // Cyclic order X -> Y -> Z -> X gives +i (XY = iZ), the reverse -i.
    const int phase = (ib - ia + 3) % 3 == 1 ? 1 : 3;
    // The values 0, 1 and 2 sum to 3, so this is the letter that is neither a nor b. For Z times
    // X, (0 - 2 + 3) % 3 = 1 gives phase 1 and 3 - 2 - 0 = 1 gives Y, that is ZX = iY.
    return {static_cast<Pauli>(3 - ia - ib), phase};
}

// c · i^k, exact: a rotation by quarter turns only swaps and negates parts.
Complex times_i_power(Complex c, int k) {
    switch (k & 3) {
        // 0.0 - x rather than -x: a zero part stays +0.0, so X*Y prints as 1j, not (-0+1j).
        case 1: return {0.0 - c.imag(), c.real()};
        case 2: return {0.0 - c.real(), 0.0 - c.imag()};
        case 3: return {c.imag(), 0.0 - c.real()};
        default: return c;
    }
}

// A Pauli string on qubits below 64 as masks: P|j> = i^y_count (-1)^|j & z_mask| |j ^ x_mask>.
struct PauliMasks {
    Index x_mask = 0, z_mask = 0;
    int y_count = 0;
};

// Y sets its bit in both masks, because it flips the qubit and also changes sign with it; its
// extra factor i is counted in y_count. X0 Y2 gives x_mask 5, z_mask 4 and y_count 1. A qubit of
// 64 or more would make the shift undefined, so callers check the width first.
PauliMasks masks_of(const PauliString& s) {
    PauliMasks m;
    for (const PauliFactor& f : s) {
        const Index bit = Index{1} << f.qubit;
        if (f.letter != Pauli::Z) m.x_mask |= bit;
        if (f.letter != Pauli::X) m.z_mask |= bit;
        if (f.letter == Pauli::Y) ++m.y_count;
    }
    return m;
}

bool odd_parity(Index v) { return std::popcount(v) & 1; }

// sum_j conj(a[j ^ x]) a[j] (-1)^|j & z|
Complex masked_overlap(std::span<const Complex> a, Index x_mask, Index z_mask) {
    const Complex* data = a.data();
    const Index size = a.size();
    double re = 0.0, im = 0.0;
    auto add = [&](Index j, double& r, double& i) {
        const Complex v = std::conj(data[j ^ x_mask]) * data[j];
        const double sign = odd_parity(j & z_mask) ? -1.0 : 1.0;
        r += sign * v.real();
        i += sign * v.imag();
    };
    if (size < kernels::parallel_threshold || engine_threads() == 1) {
        // Small states, and forked children (see threads.hpp): no parallel region.
        for (Index j = 0; j < size; ++j) add(j, re, im);
        return {re, im};
    }
#pragma omp parallel for reduction(+ : re, im)
    for (Index j = 0; j < size; ++j) add(j, re, im);
    return {re, im};
}

}  // namespace

PauliString parse_pauli_string(std::string_view text) {
    PauliString out;
    size_t pos = 0;
    while (pos < text.size()) {
        if (is_space(text[pos])) {
            ++pos;
            continue;
        }
        size_t end = pos;
        while (end < text.size() && !is_space(text[end])) ++end;
        out.push_back(parse_factor(text, text.substr(pos, end - pos)));
        pos = end;
    }
    // Sorting puts factors on the same qubit side by side, so one pass finds repeats. X0 Y0 is
    // refused, not multiplied out; blank text has no factors and yields the identity.
    std::sort(out.begin(), out.end());
    const auto twice = std::adjacent_find(out.begin(), out.end(),
                                          [](const PauliFactor& a, const PauliFactor& b) { return a.qubit == b.qubit; });
    if (twice != out.end()) bad_string(text, "qubit " + std::to_string(twice->qubit) + " appears twice");
    return out;
}

std::string format_pauli_string(const PauliString& s) {
    std::string out;
    for (const PauliFactor& f : s) {
        if (!out.empty()) out += ' ';
        out += letter_chars[static_cast<int>(f.letter)];
        out += std::to_string(f.qubit);
    }
    return out;
}

// Merges two strings in ascending qubit order, so the result is ordered too. Where both act on a
// qubit the letters are multiplied, and equal letters vanish. X0 X1 times Y0 Z1 gives Z0 with
// phase 1 and Y1 with phase 3; the sum 4 is reduced to 0, so the result is Z0 Y1 with factor 1.
std::pair<PauliString, int> multiply(const PauliString& a, const PauliString& b) {
    PauliString out;
    out.reserve(a.size() + b.size());
    int phase = 0;
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].qubit < b[j].qubit) {
            out.push_back(a[i++]);
        } else if (b[j].qubit < a[i].qubit) {
            out.push_back(b[j++]);
        } else {
            const auto [letter, p] = multiply_letters(a[i].letter, b[j].letter);
            if (letter) out.push_back({a[i].qubit, *letter});
            phase += p;
            ++i;
            ++j;
        }
    }
    out.insert(out.end(), a.begin() + static_cast<std::ptrdiff_t>(i), a.end());
    out.insert(out.end(), b.begin() + static_cast<std::ptrdiff_t>(j), b.end());
    return {std::move(out), phase & 3};
}

bool PauliStringLess::operator()(const PauliString& a, const PauliString& b) const {
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

void check_matrix_width(Qubit n, Qubit op_qubits) {
    if (n < op_qubits)
        throw std::invalid_argument("the operator acts on " + std::to_string(op_qubits) +
                                    " qubits, more than the matrix width n = " + std::to_string(n));
    if (n > max_matrix_qubits)
        throw std::invalid_argument("to_matrix builds matrices of at most " + std::to_string(max_matrix_qubits) +
                                    " qubits, got n = " + std::to_string(n));
}

// Coefficients of a repeated string are added up. A sum of zero keeps its entry, which n_qubits
// still counts; simplified removes it and operator== looks past it.
void PauliOperator::add_term(const PauliString& s, Complex c) {
    auto [it, inserted] = terms_.try_emplace(s, c);
    if (!inserted) it->second += c;
}

Qubit PauliOperator::n_qubits() const {
    Qubit n = 0;
    for (const auto& [s, c] : terms_)
        if (!s.empty()) n = std::max(n, s.back().qubit + 1);
    return n;
}

// Pauli strings are Hermitian and linearly independent, so the sum is Hermitian exactly when each
// coefficient is real. The test has no tolerance: an imaginary part of 1e-17 left by rounding
// makes it false.
bool PauliOperator::is_hermitian() const {
    return std::all_of(terms_.begin(), terms_.end(), [](const auto& t) { return t.second.imag() == 0.0; });
}

PauliOperator PauliOperator::simplified() const {
    PauliOperator out;
    for (const auto& [s, c] : terms_)
        if (c != Complex{}) out.terms_.emplace_hint(out.terms_.end(), s, c);
    return out;
}

// When other is *this every key already exists, so add_term never inserts and
// the iteration stays valid; each coefficient is copied before it changes.
PauliOperator& PauliOperator::operator+=(const PauliOperator& other) {
    for (const auto& [s, c] : other.terms_) add_term(s, c);
    return *this;
}

PauliOperator& PauliOperator::operator-=(const PauliOperator& other) {
    for (const auto& [s, c] : other.terms_) add_term(s, -c);
    return *this;
}

PauliOperator& PauliOperator::operator*=(Complex c) {
    // A real factor scales the parts separately, so an infinite coefficient
    // does not pick up inf * 0 = NaN in its other part.
    if (c.imag() == 0.0)
        for (auto& term : terms_) term.second *= c.real();
    else
        for (auto& term : terms_) term.second *= c;
    return *this;
}

PauliOperator PauliOperator::operator-() const {
    PauliOperator out = *this;
    for (auto& term : out.terms_) term.second = -term.second;
    return out;
}

void PauliOperator::to_matrix(Qubit n, std::span<Complex> out) const {
    check_matrix_width(n, n_qubits());
    const Index dim = Index{1} << n;
    if (out.size() != dim * dim)
        throw std::invalid_argument("to_matrix needs " + std::to_string(dim * dim) + " entries, got " +
                                    std::to_string(out.size()));
    std::fill(out.begin(), out.end(), Complex{});
    CancellationPoint cancellation;
    for (const auto& [s, c] : terms_) {
        cancellation.add_work(dim);
        const PauliMasks m = masks_of(s);
        const Complex coef = times_i_power(c, m.y_count);
        for (Index col = 0; col < dim; ++col) {
            // A string has one non-zero entry per column of the row-major matrix. For Y0 with n =
            // 1 and coefficient 1, coef is i: column 0 adds i at index 2 and column 1 adds -i at
            // index 1. Entries are added because strings with equal x_mask, such as the identity
            // and Z0, share them.
            const Index row = col ^ m.x_mask;
            out[row * dim + col] += odd_parity(col & m.z_mask) ? -coef : coef;
        }
    }
}

// Makes one pass through the amplitudes for each term with a non-zero coefficient. The result is
// not divided by the state's norm, and its imaginary part is kept. The width check also keeps j ^
// x_mask inside the amplitude array.
Complex PauliOperator::expectation(const StateVector& state) const {
    const Qubit needed = n_qubits();
    if (state.n_qubits() < needed)
        throw std::invalid_argument("the operator acts on " + std::to_string(needed) + " qubits but the state has only " +
                                    std::to_string(state.n_qubits()));
    Complex total{};
    CancellationPoint cancellation;
    for (const auto& [s, c] : terms_) {
        cancellation.add_work(state.size());
        if (c == Complex{}) continue;
        const PauliMasks m = masks_of(s);
        total += times_i_power(c, m.y_count) * masked_overlap(state.amplitudes(), m.x_mask, m.z_mask);
    }
    return total;
}

PauliOperator operator+(PauliOperator a, const PauliOperator& b) { return a += b; }

PauliOperator operator-(PauliOperator a, const PauliOperator& b) { return a -= b; }

// Multiplies every pair of terms, keeping a's string on the left because the order decides the
// phase. (X0 + Z0) * (X0 - Z0) gives 2i Y0, and the identity stays as a term with coefficient 0,
// since 1 and -1 cancel.
PauliOperator operator*(const PauliOperator& a, const PauliOperator& b) {
    PauliOperator out;
    for (const auto& [sa, ca] : a.terms())
        for (const auto& [sb, cb] : b.terms()) {
            auto [s, phase] = multiply(sa, sb);
            out.add_term(s, times_i_power(ca * cb, phase));
        }
    return out;
}

PauliOperator operator*(Complex c, PauliOperator a) { return a *= c; }

PauliOperator operator*(PauliOperator a, Complex c) { return a *= c; }

// Walks both term maps in step, which works because they share one key order. Stored zeros are
// skipped, so X0 + 0 * Z1 equals X0; other coefficients must match exactly, and NaN equals
// nothing.
bool operator==(const PauliOperator& a, const PauliOperator& b) {
    auto ia = a.terms().begin(), ib = b.terms().begin();
    const auto ea = a.terms().end(), eb = b.terms().end();
    const auto skip_zeros = [](auto& it, auto end) {
        while (it != end && it->second == Complex{}) ++it;
    };
    for (;;) {
        skip_zeros(ia, ea);
        skip_zeros(ib, eb);
        if (ia == ea || ib == eb) return ia == ea && ib == eb;
        if (ia->first != ib->first || ia->second != ib->second) return false;
        ++ia;
        ++ib;
    }
}

}  // namespace velmora
