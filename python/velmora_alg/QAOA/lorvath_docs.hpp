// Help texts of velmora_alg.QAOA.lorvath.
#pragma once

namespace velmora_alg::lorvath::docs {

// Supplies the help text that the binding code attaches to the module, to its functions and to the
// two closures the factories return. Nothing here is computed: the strings restate gate orders,
// block counts, limits and error messages that the mixers and for_each_domain produce, so a change
// there has to be repeated here. The module text goes to m.doc(), the others travel through
// function_def, or through FunctionDef for the closures, which are built anew at each factory
// call.
inline constexpr const char* module_doc = R"doc(QAOA mixers and initial states for problems with one-hot or fixed-weight
domains.

    iswap(q1, q2, angle)                      the XY block exp(-i angle/2 (XX + YY))
    parity_partition_xy_mixer(qlist, beta)    XY blocks on neighbours, even then odd pairs
    complete_xy_mixer(qlist, angle)           XY blocks on every pair, in disjoint layers
    xy_mixer(domains, mixer_type='PXY')       -> mixer_circuit(qlist, angle)
    init_d_state(domains, k=1, compress=True) -> init_state_circuit(qlist)
    prepare_dicke_state(q_list, k, compress=True), linear_w_state(q_list, compress=True)
                                              forwarded to velmora_alg.QAOA.olvenn

The XY block leaves |00> and |11> alone and mixes |01> with |10>, so every
mixer built from it keeps the number of ones within the qubits it acts on.
)doc";

// Both qubits are converted first and the CNOT is built before the angle is read, so iswap(0, 0,
// nan) reports the equal qubits, not the angle. Eight gates even at angle 0 is a fixed count: the
// mixers multiply their block count by it to check the gate budget in advance. Unlike here, the
// mixers pass -2 times their argument, so beta = 0.25 runs this block at -0.5.
inline constexpr const char* iswap_doc = R"doc(iswap(q1, q2, angle)

The two-qubit XY interaction exp(-i·(angle/2)·(X⊗X + Y⊗Y)) on q1 and q2, as a
new QCircuit of eight gates (appended whatever the angle):
    RX(q1, π/2), RX(q2, π/2), CNOT(q1, q2), RX(q1, angle), RZ(q2, angle),
    CNOT(q1, q2), RX(q1, -π/2), RX(q2, -π/2).
It leaves |00> and |11> unchanged and maps |01> to cos(angle)|01> -
i·sin(angle)|10> (and symmetrically |10>).

Parameters:
    q1, q2: qubits, as the framework's gate factories take them.
    angle: a real number in radians, used as passed.

Returns:
    QCircuit: the eight gates.

Raises:
    The framework's errors: TypeError for a qubit that is not an integer or an
    angle that is not a real number, ValueError for a negative or too large
    index or q1 == q2; ValueError "angle must be finite, got nan" for a NaN
    or infinite angle.

Example:
    >>> [g.name for g in iswap(0, 1, 0.5).gates()]
    ['RX', 'RX', 'CNOT', 'RX', 'RZ', 'CNOT', 'RX', 'RX']
)doc";

// The closing block exists for even lengths because the odd pass then ends on a position with no
// right neighbour: for n = 4, i = 3 pairs with position 0, giving 2 + 2 blocks, 32 gates. For n =
// 5 the odd pass ends with (3, 4), so 4 blocks remain. Two qubits are special-cased since closing
// would repeat their only pair. An empty qlist still multiplies beta, but a NaN passes because no
// gate reads it.
inline constexpr const char* parity_doc = R"doc(parity_partition_xy_mixer(qlist, beta)

The parity-partition XY mixer: iswap blocks with the block angle b = -2·beta
on neighbouring positions of qlist, first the pairs that start at even
positions (0, 1), (2, 3), ..., then those that start at odd positions (1, 2),
(3, 4), ...; for an even length of at least 4 the odd pass ends with the
closing block (qlist[-1], qlist[0]). Two qubits get the single block (0, 1),
one qubit the gate RX(qlist[0], b) = exp(i·beta·X), no qubit nothing. Each
block is exp(+i·beta·(X_p X_q + Y_p Y_q)).

Parameters:
    qlist: a sequence of qubits with len() and indexing (list, tuple, ...);
        neither copied nor changed.
    beta: the mixing angle, anything that -2 can multiply.

Returns:
    QCircuit: n blocks for even n >= 4, n - 1 for odd n >= 3.

Raises:
    TypeError from len() or the multiplication; errors of indexing qlist and
    of the gate factories propagate; ValueError for more than 1048576
    positions or 4194304 gates; ValueError "beta must be finite, got nan"
    for a NaN or infinite beta, OverflowError "the rotation angle overflows
    double precision" when -2 beta leaves the doubles (once a gate needs it).

Example:
    >>> len(parity_partition_xy_mixer([0, 1, 2, 3], 0.25))   # 4 blocks
    32
)doc";

// Three qubits need 2 mask bits, so masks 1, 2, 3 give (0, 1), (0, 2), (1, 2); partners beyond the
// end, such as 2 XOR 1 = 3, are skipped. With three bits the order is 1, 2, 4, 3, 5, 6, 7, not
// numeric, and it matters because blocks sharing one qubit do not commute in general. The limit
// follows from 1024·1023/2·8 = 4190208 gates, while 1025 qubits would need 4198400.
inline constexpr const char* complete_doc = R"doc(complete_xy_mixer(qlist, angle)

The complete XY mixer: one iswap block, with the block angle b = -2·angle, on
every pair of positions (p, q), p < q, of qlist: n(n-1)/2 blocks. The pairs
are grouped into layers of disjoint pairs by the mask p XOR q, masks taken as
the subsets of ceil(log2 n) bit positions, all one-element subsets first, then
all two-element ones, ... (itertools.combinations order); within a mask by p.
Fewer than two qubits give an empty circuit.

Parameters:
    qlist: a sequence of qubits with len() and indexing; neither copied nor
        changed.
    angle: the mixing angle, anything that -2 can multiply.

Returns:
    QCircuit: the blocks, e.g. for 4 qubits (0, 1), (2, 3), (0, 2), (1, 3),
    (0, 3), (1, 2).

Raises:
    TypeError from len() or the multiplication; errors of indexing qlist and
    of the gate factories propagate; ValueError for more than 4194304 gates
    (above 1024 qubits); ValueError "angle must be finite, got nan" for a
    NaN or infinite angle, OverflowError "the rotation angle overflows double
    precision" when -2 angle leaves the doubles (once a gate needs it).

Example:
    >>> len(complete_xy_mixer([0, 1, 2], 0.1)) // 8
    3
)doc";

// The int is a number of blocks, not their size: 2 on six qubits gives two blocks of three. The
// exact type test means True or a tuple yields no domain and hence an empty circuit, as does a
// negative divisor. With no domain, mixer_type is never compared, so an unknown name goes
// unnoticed. An empty qlist with a positive int gives step 0 and raises range's error.
inline constexpr const char* xy_mixer_doc = R"doc(xy_mixer(domains, mixer_type='PXY')

A mixer factory for QAOA: returns the closure mixer_circuit(qlist, angle),
which applies parity_partition_xy_mixer ('PXY') or complete_xy_mixer ('CXY')
with the angle to each domain of qlist and returns the new QCircuit.

Parameters:
    domains: how to split qlist into domains, decided by the closure at each
        call: an int d (exactly int) cuts qlist into d equal blocks of
        consecutive positions (len(qlist) must be divisible by d); a list
        (exactly list) holds the domains themselves, each an iterable of
        positions into qlist (negative ones count from the end); None makes
        every position its own domain; anything else gives no domain. Held by
        reference: a list changed later changes later circuits.
    mixer_type: 'PXY' or 'CXY' (case-sensitive), checked at each domain.

Returns:
    function: mixer_circuit(qlist, angle) -> QCircuit.

Raises (from the closure):
    ValueError "q_num should be divisible by domains",
    ValueError "mixer_type should be one of PXY or CXY" (at the first domain),
    ZeroDivisionError for domains == 0, IndexError for a position outside
    qlist, the errors of the mixers.

Example:
    >>> mixer = xy_mixer(2, 'PXY')
    >>> len(mixer([0, 1, 2, 3], 0.5))    # one block on (0, 1), one on (2, 3)
    16
)doc";

// The three gates come from the one-qubit case of PXY, each an RX at -0.5; CXY on the same
// single-qubit domains would add nothing. The gate budget is checked for each domain's mixer and
// again for the running total.
inline constexpr const char* mixer_circuit_doc = R"doc(mixer_circuit(qlist, angle)

Applies the XY mixer chosen by xy_mixer to each domain of qlist (a sequence of
qubits) with the angle and returns the new QCircuit. See xy_mixer for the
domains, the mixer types and the errors.

Example:
    >>> len(xy_mixer(None)([4, 5, 6], 0.25))     # RX on each qubit
    3
)doc";

// The choice is made by k == 1 at each domain, which is why 1.0 works while 2.0 reaches
// prepare_dicke_state and is refused as a float. An empty domain raises here, although the mixers
// accept one.
inline constexpr const char* init_d_state_doc = R"doc(init_d_state(domains, k=1, compress=True)

An initial-state factory for QAOA: returns the closure
init_state_circuit(qlist), which prepares on each domain of qlist, from
|0...0>, the W state (k == 1, by linear_w_state) or the Dicke state with k
ones (otherwise, by prepare_dicke_state), and returns the new QCircuit.

Parameters:
    domains: as for xy_mixer (an int, a list of domains, None, or anything
        else for no domain), decided by the closure at each call.
    k: the number of ones per domain, passed unchanged (1, 1.0 and True
        select the W state).
    compress: passed unchanged to the state preparation (see
        velmora_alg.QAOA.olvenn).

Returns:
    function: init_state_circuit(qlist) -> QCircuit.

Raises (from the closure):
    ValueError "The number of qubits is not divisible by the number of
    domains.", ZeroDivisionError for domains == 0, IndexError for a position
    outside qlist, and the errors of the state preparation (k < 0 or above a
    domain's size).

Example:
    >>> init = init_d_state(2)          # one-hot on qubits 0-2 and on 3-5
    >>> circuit = init([0, 1, 2, 3, 4, 5])
)doc";

// The inner list holds positions, not qubits: the same closure called with [4, 5, 6] prepares
// qubits 4, 5 and 6.
inline constexpr const char* init_state_circuit_doc = R"doc(init_state_circuit(qlist)

Prepares the W or Dicke state chosen by init_d_state on each domain of qlist
and returns the new QCircuit. See init_d_state for the domains and errors.

Example:
    >>> circuit = init_d_state([[0, 1, 2]], 2)([0, 1, 2])   # D_3^(2)
)doc";

// The wrapper passes compress explicitly, so the default declared here is the one that applies.
// For n = 3, k = 2 the compressed circuit has 2 X gates, then 2 and 3 gates for blocks 3 and 2, 7
// in all against 2 + 3·3 = 11 in full.
inline constexpr const char* prepare_dicke_doc = R"doc(prepare_dicke_state(q_list, k, compress=True)

Returns olvenn.prepare_dicke_state(q_list, k, compress) unchanged: a new
QCircuit preparing, from |0...0> of the listed qubits, the Dicke state with k
ones (equal real positive amplitudes on every string with k ones).

Parameters:
    q_list: a non-empty sequence of distinct qubits.
    k: an integer, 0 <= k <= len(q_list).
    compress: True (default) for the shorter circuit valid from |0...0> only.

Returns:
    whatever olvenn.prepare_dicke_state returns: a QCircuit.

Raises:
    TypeError, ValueError: those of velmora_alg.QAOA.olvenn.prepare_dicke_state.

Example:
    >>> circuit = prepare_dicke_state([0, 1, 2, 3], 2)
)doc";

// For three qubits the compressed chain is one X and two gates per block, 5 in all; the full form
// takes 7. A single qubit gets just the X.
inline constexpr const char* linear_w_doc = R"doc(linear_w_state(q_list, compress=True)

Returns olvenn.linear_w_state(q_list, compress) unchanged: a new QCircuit of
linear depth preparing, from |0...0> of the listed qubits, the W state.

Parameters:
    q_list: a non-empty sequence of distinct qubits.
    compress: True (default) for the shorter circuit valid from |0...0> only.

Returns:
    whatever olvenn.linear_w_state returns: a QCircuit.

Raises:
    TypeError, ValueError: those of velmora_alg.QAOA.olvenn.linear_w_state.

Example:
    >>> circuit = linear_w_state([0, 1, 2])
)doc";

}  // namespace velmora_alg::lorvath::docs
