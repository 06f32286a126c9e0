// Help texts of velmora_alg.Dorvane.Dorvane.
#pragma once

namespace velmora_alg::dorvane::dorvane_docs {

// The module body installs this text as the module's docstring. The codes form complementary
// pairs, geq with s, g with seq and eq with neq, so the probabilities within a pair add up to 1.
// With x spread evenly over 0 .. 3 and y = 2, geq and s give 0.5 each, g gives 0.25 and seq 0.75.
// Not every builder takes all six: the Fourier ones refuse eq and neq, and
// interpolation_comparator takes only g and s. For the bit order, a register [4, 7] with qubit 4
// at 0 and qubit 7 at 1 holds 2.
inline constexpr const char* module_doc = R"doc(Quantum comparators.

Circuits that write into one result qubit whether the number x held by a
register compares as asked with a classical number or with the number held by
a second register:

    int_comparator            x against an integer, carry chain over ancillas
    interpolation_comparator  x against a real number, carry chain with a rotation
    qubit_comparator          x1 against x2, controlled carry chain
    qft_comparator            x against an integer, subtraction in Fourier space
    qft_qubit_comparator      x1 against x2, subtraction in Fourier space

A register is a list of qubit indices, element 0 the least significant bit. A
single qubit may be given instead of a one-element register. Each function
returns a new QCircuit to append to a program; applied to a superposition, the
probability of reading 1 on the result qubit is the probability that the
comparison holds.

Comparison codes (x the register, y the value or the second register):
"geq" x >= y, "g" x > y, "seq" x <= y, "s" x < y, "eq" x == y, "neq" x != y.
)doc";

// Traced through the three gates of the example: for x = 3 the first CNOT sets carry qubit 2, the
// TOFFOLI sees qubits 1 and 2 both at 1 and flips qubit 3, and the last CNOT clears qubit 2. For x
// = 2 qubit 0 is 0, so the carry stays 0 and qubit 3 is not flipped. Without reuse, qubit 2 would
// keep the low bit of x and could not serve as a fresh ancilla. With n = 2, the value 4 makes geq
// false for every x, and -1 makes g true for every x, with no chain needed.
inline constexpr const char* int_comparator_doc = R"doc(int_comparator(value, q_state, q_anc_cmp, function='geq', reuse=False)

Compares the register q_state with the integer value by a carry chain, and
XORs the truth of the comparison into the result qubit q_anc_cmp[-1].

Parameters:
    value: the integer to compare with (int, bool or numpy integer). Values
        below 0 or above 2^n - 1 are decided without a chain; a non-integer
        inside that range is refused.
    q_state: the register of n qubits (a qubit index alone is a register of
        one); element 0 is the least significant bit. It is left unchanged.
    q_anc_cmp: exactly n ancilla qubits in |0>: elements 0 .. n-2 hold the
        carries, the last one is the result qubit.
    function: the comparison code, one of "geq" (x >= value, the default),
        "g" (x > value), "seq" (x <= value), "s" (x < value), "eq"
        (x == value), "neq" (x != value).
    reuse: when true, the chain's steps are repeated in reverse order so that
        the carry qubits return to |0>; the result qubit keeps the answer.

Returns:
    A new QCircuit. On basis states with the ancillas in |0>, the result qubit
    ends in 1 exactly when the comparison holds (a result qubit that starts
    in 1 ends inverted).

Raises:
    NameError: "method is not recognized" for any other code.
    ValueError: a non-integer value inside 0 .. 2^n - 1 (the "{:b}" format
        refuses it); "value must not be NaN"; "q_state must not be empty"
        when a chain would be needed for an empty register; "q_state and
        q_anc_cmp share qubit {q}: the registers of one circuit must not
        overlap" when the register and the ancillas the chain uses overlap.
    TypeError: a value that does not compare with numbers.
    IndexError: an empty q_anc_cmp, or fewer ancillas than the chain reads.
    Errors of the toolkit's apply_QGate (qubits that are not integers) and
    of the framework's gate factories pass through unchanged.

Example:
    >>> from velmora3.core import CPUQVM, QProg, H
    >>> c = int_comparator(2, [0, 1], [2, 3], function='g', reuse=True)
    >>> [(g.name, g.qubits) for g in c.gates()]
    [('CNOT', [0, 2]), ('TOFFOLI', [1, 2, 3]), ('CNOT', [0, 2])]
    >>> qvm = CPUQVM()
    >>> qvm.run(QProg() << H(0) << H(1) << c, 1)
    >>> {k: round(p, 6) for k, p in qvm.result().get_prob_dict([2, 3]).items()}
    {'00': 0.75, '01': 0.0, '10': 0.25, '11': 0.0}

    Only x = 3 exceeds 2, so qubit 3 reads 1 with probability 0.25, and the
    carry qubit 2 is back in |0>.
)doc";

// The example in numbers: 3.3 rounds to v = 3, so r = 3.3 - 3 + 0.5 = 0.8, and x = 3 reads 1 with
// probability 1 - 0.8 = 0.2. At a half, 2.5 rounds up to v = 3 with r = 0, so g is certain for x =
// 3, whose whole interval starts at 2.5. With n = 3, a value of 7.5 gives v = 8, above the largest
// register value 7, so g reads 0 throughout. Even with reuse, a[0] must not be handed on as a |0>
// ancilla, because it still carries the rotation.
inline constexpr const char* interpolation_comparator_doc = R"doc(interpolation_comparator(value, q_state, q_anc_cmp, function='g', reuse=False)

Compares the register q_state with a real number, for registers that hold
samples of a smooth distribution: the register value x stands for a number
spread evenly over [x - 0.5, x + 0.5).

value is rounded to the nearest integer v (halves up) and r = value - v + 0.5
in [0, 1) tells where it lies in [v - 0.5, v + 0.5). The result qubit
q_anc_cmp[-1] then reads 1

    "g" (x > value):  always for x > v, with probability 1 - r for x = v,
                      never for x < v;
    "s" (x < value):  the complement: never for x > v, with probability r for
                      x = v, always for x < v.

A value whose v exceeds 2^n - 1 lies above every register value ("g" reads 0,
"s" reads 1).

Parameters:
    value: the real number to compare with, not negative (int, float, bool or
        numpy scalar).
    q_state: the register of n qubits (a qubit index alone is a register of
        one); element 0 is the least significant bit. It is left unchanged.
    q_anc_cmp: exactly n ancilla qubits in |0>: elements 0 .. n-2 hold the
        carries, the last one is the result qubit.
    function: "g" (the default) or "s".
    reuse: when true, the carries a[1] .. a[n-2] return to |0>; a[0] keeps
        the rotated carry, which the result stays entangled with.

Returns:
    A new QCircuit.

Raises:
    NameError: "method is not recognized" for any other code (tested first).
    ValueError: "Negative input" for value < 0; a NaN value (from round());
        "q_state must not be empty" when a chain would be needed for an empty
        register; "q_state and q_anc_cmp share qubit {q}: ..." when the
        register and the ancillas the chain uses overlap.
    OverflowError: an infinite value (from round()).
    TypeError: a value that does not compare with numbers.
    IndexError: an empty q_anc_cmp, or fewer ancillas than the chain reads.
    Errors of the toolkit's apply_QGate and of the framework's gate factories
    pass through unchanged.

Example:
    >>> from velmora3.core import CPUQVM, QProg, X
    >>> c = interpolation_comparator(3.3, [0, 1, 2], [3, 4, 5], function='g')
    >>> qvm = CPUQVM()
    >>> qvm.run(QProg() << X(0) << X(1) << c, 1)
    >>> round(qvm.result().get_prob_dict([5])['1'], 6)
    0.2

    The register holds 3, which stands for [2.5, 3.5); 20 % of it lies
    above 3.3.
)doc";

// In the example X(3) sets element 1 of the second register, which has weight 2, so x2 = 2. Qubit
// 4 holds the carry and qubit 5 the result. This builder has no reuse option, so qubit 4 is not
// |0> afterwards in general, and a later circuit needs other ancillas or must undo this one. The
// ancilla count follows the shorter register: three qubits against two need two ancillas, and x1 =
// 4 against x2 = 3 is settled by the extra high qubit. The NameError text differs from that of the
// other comparators, which matters to code that matches on it.
inline constexpr const char* qubit_comparator_doc = R"doc(qubit_comparator(q_state_1, q_state_2, q_anc_cmp, function='geq')

Compares the numbers x1 and x2 held by two registers by a carry chain over the
shorter one, controlled by the qubits of the other, and XORs the truth of the
comparison into the result qubit q_anc_cmp[-1]. The registers may differ in
length: the extra high qubits of the longer one are taken into account.

Parameters:
    q_state_1: the first register, x1 (a qubit index alone is a register of
        one); element 0 is the least significant bit.
    q_state_2: the second register, x2. Both registers are left unchanged.
        Slices of the longer register reach the toolkit's apply_QGate, so it
        must then be a list.
    q_anc_cmp: exactly n ancilla qubits in |0>, n the length of the shorter
        register; the last one is the result qubit. The others keep their
        chain values.
    function: one of "geq" (x1 >= x2, the default), "g" (x1 > x2), "seq"
        (x1 <= x2), "s" (x1 < x2), "eq" (x1 == x2), "neq" (x1 != x2).

Returns:
    A new QCircuit. On basis states with the ancillas in |0>, the result qubit
    ends in 1 exactly when the comparison holds.

Raises:
    NameError: "Distribution is not recognized" for any other code.
    ValueError: "q_state_1 must not be empty" / "q_state_2 must not be
        empty" for a register without qubits; "{a} and {b} share qubit {q}:
        the registers of one circuit must not overlap" when two of
        q_state_1, q_state_2 and the ancillas the chain uses overlap.
    IndexError: an empty q_anc_cmp, or fewer ancillas than the chain reads.
    TypeError: a register that cannot be indexed; errors of apply_QGate
        (qubits that are not integers, a longer register that is not a list).
    Errors of the framework's gate factories and of control() pass through.

Example:
    >>> from velmora3.core import CPUQVM, QProg, H, X
    >>> c = qubit_comparator([0, 1], [2, 3], [4, 5], function='g')
    >>> qvm = CPUQVM()
    >>> qvm.run(QProg() << H(0) << H(1) << X(3) << c, 1)
    >>> round(qvm.result().get_prob_dict([5])['1'], 6)
    0.25

    x2 = 2 and x1 is spread over 0 .. 3; only x1 = 3 exceeds 2.
)doc";

// The borrow works because the register gains one bit. With n = 2, x = 1 and value 2, the
// subtraction is taken modulo 8: 1 - 2 gives 7, binary 111, whose top bit is 1 because x < value.
// Adding 2 back to the two low bits alone gives 3 + 2 = 5, which is 1 modulo 4, so the register is
// restored while the top bit stays. For x = 3 the difference is 1, binary 001, and the top bit
// stays 0. A result qubit that did not start in |0> would enter the subtraction as part of the
// number.
inline constexpr const char* qft_comparator_doc = R"doc(qft_comparator(value, q_state, q_cmp, function='geq')

Compares the register q_state with the integer value by subtraction in
Fourier space: the register extended by the result qubit as its top bit has
value subtracted between QFT and its inverse, leaving the borrow in the result
qubit; value is then added back to the register alone. No other ancilla is
used, and the register ends as it started.

Parameters:
    value: the integer to compare with. Values below 0 or above 2^n - 1 are
        decided without the Fourier chain (the answer is the same for every
        register value). A non-integer inside the range gives a circuit that
        no longer maps basis states to basis states.
    q_state: the register, a non-empty list of qubit indices, element 0 the
        least significant bit.
    q_cmp: the result qubit, as an index or a one-element list, in |0>. With
        several qubits, every one of them receives the comparison.
    function: "geq" (x >= value, the default), "g" (x > value), "seq"
        (x <= value) or "s" (x < value).

Returns:
    A new QCircuit; q_cmp ends in 1 exactly when the comparison holds.

Raises:
    NameError: "method is not recognized" for any other code ("eq" and "neq"
        included), after the whole circuit was built.
    ValueError: "value must not be NaN"; the toolkit's errors for an empty or
        negative qubit list; "q_state and q_cmp share qubit {q}: ..." when
        the registers overlap.
    TypeError: q_state that is not a list, non-integer qubits (from the
        toolkit's QFT), a value that cannot be added, compared or multiplied.

Example:
    >>> from velmora3.core import CPUQVM, QProg, H
    >>> c = qft_comparator(2, [0, 1], [2], function='g')
    >>> qvm = CPUQVM()
    >>> qvm.run(QProg() << H(0) << H(1) << c, 1)
    >>> round(qvm.result().get_prob_dict([2])['1'], 6)
    0.25
)doc";

// Here a borrow means x1 > x2. With x2 = 2 and x1 = 3, 2 - 3 modulo 8 is 7, so the top bit is 1;
// adding 3 back to the two low bits gives 3 + 3 = 6, which is 2 modulo 4, so x2 is restored. With
// x1 = 2 the difference is 0 and no borrow appears. The exchange of roles guards the range: with a
// two-qubit x2 = 0 and x1 = 8, subtracting 8 modulo 8 would change nothing, and the larger x1
// would go unnoticed.
inline constexpr const char* qft_qubit_comparator_doc = R"doc(qft_qubit_comparator(q_state_1, q_state_2, q_cmp, function='geq')

Compares the numbers x1 and x2 held by two registers by subtraction in
Fourier space: q_state_2 extended by the result qubit has x1 subtracted (phases
controlled by the qubits of q_state_1), the borrow stays in the result qubit,
and x1 is added back to q_state_2 alone. Both registers end as they started.
When q_state_1 is the longer register, the roles are exchanged (x1 > x2 is
x2 < x1), so that the subtraction never wraps.

Parameters:
    q_state_1: the first register, x1; its qubits act only as controls (any
        sequence of qubit indices; a list when it is the longer register).
    q_state_2: the second register, x2, a non-empty list of qubit indices.
    q_cmp: the result qubit, as an index or a list whose first element is the
        one that the code's final X acts on; in |0>.
    function: "geq" (x1 >= x2, the default), "g" (x1 > x2), "seq" (x1 <= x2)
        or "s" (x1 < x2).

Returns:
    A new QCircuit; q_cmp ends in 1 exactly when the comparison holds.

Raises:
    NameError: "method is not recognized" for any other code, after the whole
        circuit was built.
    IndexError: an empty list as q_cmp.
    ValueError: "{a} and {b} share qubit {q}: the registers of one circuit
        must not overlap" when two of q_state_1, q_state_2 and q_cmp overlap.
    TypeError / ValueError: the toolkit's QFT refusing a register (not a list,
        empty, non-integer or negative qubits); a q_state_1 without a length.

Example:
    >>> from velmora3.core import CPUQVM, QProg, H, X
    >>> c = qft_qubit_comparator([0, 1], [2, 3], [4], function='g')
    >>> qvm = CPUQVM()
    >>> qvm.run(QProg() << H(0) << H(1) << X(3) << c, 1)
    >>> round(qvm.result().get_prob_dict([4])['1'], 6)
    0.25

    x2 = 2; only x1 = 3 exceeds it ("geq" gives 0.5, "seq" 0.75, "s" 0.5).
)doc";

// This is De Morgan's rule: a OR b equals NOT (NOT a AND NOT b). For inputs 1, 0 and target 0, the
// first three X gates give 0, 1, 1; the TOFFOLI does not fire, the target stays 1, and the last
// two X gates restore 1, 0. For inputs 0, 0 all three become 1, the TOFFOLI returns the target to
// 0, and the inputs go back to 0. Without the closing X gates the inputs would stay inverted for
// whatever follows. A target that starts in 1 ends inverted, since the OR is XORed in.
inline constexpr const char* qor_doc = R"doc(_qor(qbit1, qbit2, q_res)

Internal helper: a circuit that XORs (qbit1 OR qbit2) into q_res and leaves
the two inputs unchanged: X on all three, TOFFOLI(qbit1, qbit2, q_res), X on
the two inputs. It is its own inverse.

Parameters:
    qbit1, qbit2: the input qubits (integer indices).
    q_res: the target qubit.

Returns:
    A new QCircuit of six gates.

Raises:
    TypeError: "量子比特索引必须为整数，而非 {type}" (apply_QGate) for a qubit
        that is not an integer; the framework's errors for negative or
        repeated qubits.

Example:
    >>> [(g.name, g.qubits) for g in _qor(0, 1, 2).gates()]
    [('X', [0]), ('X', [1]), ('X', [2]), ('TOFFOLI', [0, 1, 2]), ('X', [0]), ('X', [1])]
)doc";

// A plain control fires on 1, so the surrounding X gates turn "every control is 0" into "every
// control is 1". In the example, qubit 3 at 0 becomes 1, the controlled X flips qubit 5, and qubit
// 3 returns to 0; at 1 it becomes 0 and qubit 5 is left alone. With two controls at 1 and 0, the
// flip gives 0 and 1, so nothing fires. The second round of X gates is needed even when nothing
// fires, as the controls were inverted either way.
inline constexpr const char* zero_control_doc = R"doc(_zero_control(q_ctr, circuit_input)

Internal helper: a circuit that applies circuit_input only when every control
qubit is 0: X on the controls, circuit_input.control(q_ctr), X on the controls
again. The controls end as they began; circuit_input is not changed.

Parameters:
    q_ctr: a control qubit, or a list of them (an instance of list is used as
        it is, so a list subclass reaches apply_QGate and is refused there).
    circuit_input: a gate or circuit, or anything whose control(list) returns
        one.

Returns:
    A new QCircuit.

Raises:
    TypeError: apply_QGate's errors for the control list; the framework's
        errors of control() and of appending the controlled copy.

Example:
    >>> from velmora3.core import X
    >>> c = _zero_control(3, X(5))
    >>> [(g.name, g.qubits, g.controls) for g in c.gates()]
    [('X', [3], []), ('X', [5], [3]), ('X', [3], [])]
)doc";

}  // namespace velmora_alg::dorvane::dorvane_docs
