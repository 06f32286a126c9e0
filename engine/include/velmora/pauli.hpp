// Pauli operators: complex linear combinations of Pauli strings over
// arbitrary qubit indices, with their exact algebra, dense matrices and
// expectation values on state vectors.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "velmora/state_vector.hpp"
#include "velmora/types.hpp"

namespace velmora {

enum class Pauli : std::uint8_t { X, Y, Z };   // enumeration order = canonical letter order

struct PauliFactor {
    Qubit qubit;
    Pauli letter;
    auto operator<=>(const PauliFactor&) const = default;
};

// A tensor product of single-qubit Paulis on distinct qubits, sorted by qubit.
// The empty string is the identity.
using PauliString = std::vector<PauliFactor>;

// Parses "X1 Y2": factors separated by whitespace, each a letter X, Y or Z and
// a decimal qubit index; the factors may come in any order. "" (or only
// whitespace) is the identity. Throws std::invalid_argument on an unknown
// letter, a missing, negative, non-decimal or too large index, or a qubit
// named twice.
PauliString parse_pauli_string(std::string_view text);

// "X1 Y2": the canonical text, qubits ascending; "" for the identity.
std::string format_pauli_string(const PauliString& s);

// The product a·b = i^phase · result, with phase in {0, 1, 2, 3}.
std::pair<PauliString, int> multiply(const PauliString& a, const PauliString& b);

// Canonical order: fewer factors first, then factor by factor by qubit, then
// letter X < Y < Z. So "" < "X0" < "Z0" < "X1" < "X0 X1" < "X0 Y1" < "Z0 X1".
struct PauliStringLess {
    bool operator()(const PauliString& a, const PauliString& b) const;
};

// The largest width to_matrix accepts: 2^14 x 2^14 complex entries are 4 GiB.
inline constexpr Qubit max_matrix_qubits = 14;

// Throws std::invalid_argument unless op_qubits <= n <= max_matrix_qubits.
void check_matrix_width(Qubit n, Qubit op_qubits);

class PauliOperator {
public:
    using Terms = std::map<PauliString, Complex, PauliStringLess>;

    PauliOperator() = default;   // the zero operator, with no terms

    // Adds c·s, merging with an equal string. A zero c still records the term.
    void add_term(const PauliString& s, Complex c);

    const Terms& terms() const { return terms_; }

    // One more than the highest qubit any term names, zero-coefficient terms
    // included; 0 when only the identity (or nothing) is present.
    Qubit n_qubits() const;

    // True when every coefficient is real: Pauli strings are Hermitian and
    // linearly independent, so this is exactly Hermiticity.
    bool is_hermitian() const;

    // A copy without the terms whose coefficient is exactly 0.
    PauliOperator simplified() const;

    PauliOperator& operator+=(const PauliOperator& other);
    PauliOperator& operator-=(const PauliOperator& other);
    PauliOperator& operator*=(Complex c);   // every term kept, also for c = 0
    PauliOperator operator-() const;

    // Writes the dense matrix of the operator on n qubits into `out`
    // (row-major, 4^n entries, qubit 0 least significant), overwriting it.
    // Throws std::invalid_argument as check_matrix_width, or when `out` has
    // the wrong size.
    void to_matrix(Qubit n, std::span<Complex> out) const;

    // <psi|H|psi> on the amplitudes of `state`; qubits the operator does not
    // name see the identity. Throws std::invalid_argument when the state has
    // fewer qubits than n_qubits().
    Complex expectation(const StateVector& state) const;

private:
    Terms terms_;
};

PauliOperator operator+(PauliOperator a, const PauliOperator& b);
PauliOperator operator-(PauliOperator a, const PauliOperator& b);
PauliOperator operator*(const PauliOperator& a, const PauliOperator& b);
PauliOperator operator*(Complex c, PauliOperator a);
PauliOperator operator*(PauliOperator a, Complex c);

// Mathematical equality: zero-coefficient terms do not count, the other
// coefficients must be exactly equal.
bool operator==(const PauliOperator& a, const PauliOperator& b);

}  // namespace velmora
