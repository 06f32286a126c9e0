// Help texts of velmora_alg.plugin.
#pragma once

namespace velmora_alg::plugin_docs {

// Holds the Python help texts for the circuit toolkit as compile-time constants, from one module
// summary down to the texts of the separate callables. There is no logic here: the header can be
// included in several translation units because inline gives each constant one definition, and the
// literals last for the whole program, so the pointers stay valid. The raw strings use the
// delimiter doc because their text contains a closing parenthesis followed by a quote, which would
// end a plain raw literal early. The texts restate signatures, error messages and gate orders, so
// a change in behaviour must be repeated here.
inline constexpr const char* module_doc = R"doc(The circuit toolkit of velmora_alg.

Builders of framework circuits and programs that the algorithm modules share:
the Hadamard layer class hadamard_circuit, the gate layer apply_QGate, the
measurement program measure_all, the Fourier transforms qft and QFT, the
basis-state loader bind_nonnegative_data, and the outcome-probability
validators parse_quantum_result_dict and parse_quantum_result_list.

A qubit list is an exact list of non-negative integer qubit indices; element 0
is the least significant bit of a register.
)doc";

// Repeated indices are kept as separate gates, not merged. In the example, the two H gates on
// qubit 2 cancel each other as operators, so the circuit acts as a single H on qubit 0 even though
// it holds three gates.
inline constexpr const char* hadamard_class_doc = R"doc(hadamard_circuit(qubit_list: list[int])

A QCircuit holding a Hadamard gate on every listed qubit, in list order. After
construction it is an ordinary QCircuit: append it with <<, extend it, invert
it with dagger().

Example:
    >>> c = hadamard_circuit([2, 0, 2])
    >>> [(g.name, g.qubits) for g in c.gates()]
    [('H', [2]), ('H', [0]), ('H', [2])]
)doc";

// Testing and appending alternate, so for [0, -1] the gate H(0) is already in the circuit when the
// ValueError is raised. A bool passes the integer test, so True addresses qubit 1. The message
// wording differs slightly from that of apply_QGate, so the two texts cannot be shared.
inline constexpr const char* hadamard_init_doc = R"doc(hadamard_circuit.__init__(self, qubit_list: list[int]) -> None

Fills the new circuit with H(x) for each element x of qubit_list.

Parameters:
    qubit_list: exactly a list of non-negative integers (bool counts as an
        integer); repeated indices are allowed.

Raises:
    TypeError: "Argument 'qubit_list' has incorrect type (expected list,
        got {type name})" when qubit_list is not exactly a list;
        "量子比特索引必须是整数，而非 {type}" for an element that is not an int.
    ValueError: "size_t类型不允许负数，输入索引为 {x}" for a negative element.
    Elements are tested in order, each just before its gate is appended.

Example:
    >>> len(hadamard_circuit([0, 1, 2]))
    3
)doc";

// Unlike the Hadamard layer, a negative index is not rejected here: -1 reaches func_obj, and
// whatever that raises comes out unchanged. The return type is checked because func_obj can be any
// callable.
inline constexpr const char* apply_qgate_doc = R"doc(apply_QGate(qubit_list: list[int], func_obj) -> QCircuit

Builds a circuit with one gate per listed qubit, made by func_obj.

Parameters:
    qubit_list: exactly a list of integers, passed to func_obj unchanged and
        in order (no sign test: the factory decides).
    func_obj: called once per element, with the element as its only argument;
        must return a QGate.

Returns:
    A new QCircuit with func_obj(q) for each q, in list order; empty (and
    func_obj never called) for an empty list.

Raises:
    TypeError: "Argument 'qubit_list' has incorrect type (expected list,
        got {type name})"; "量子比特索引必须为整数，而非 {type}" for an element
        that is not an int; "func_obj必须返回QGate类型，而非 {type}" when
        func_obj returns something else. What func_obj raises propagates.

Example:
    >>> from velmora3.core import X
    >>> [g.qubits for g in apply_QGate([0, 1], X).gates()]
    [[0], [1]]
)doc";

// The sign tests run by pair, not by list: for qubits [0, -1] and classical bits [-2, 0], the
// error names classical bit -2, because pair 0 is tested before pair 1.
inline constexpr const char* measure_all_doc = R"doc(measure_all(qubit_list: list[int], cbit_list: list[int]) -> QProg

Builds a program measuring qubit_list[k] into cbit_list[k], in order.

Parameters:
    qubit_list: exactly a list of non-negative integer qubit indices.
    cbit_list: exactly a list of non-negative integer classical-bit indices,
        as long as qubit_list.

Returns:
    A new QProg holding measure(qubit_list[k], cbit_list[k]) for each k.

Raises:
    TypeError: "Argument 'qubit_list' …" / "Argument 'cbit_list' has
        incorrect type (expected list, got {type name})";
        "量子比特列表第{i}个元素必须为整数，而非 {type}" (every qubit element
        first), then "经典比特列表第{i}个元素必须为整数，而非 {type}".
    ValueError: "量子比特列表长度（{nq}）与经典比特列表长度（{nc}）不相等"; then, pair
        by pair, "量子比特索引不能为负数，传入{q}" or "经典比特索引不能为负数，传入{c}".

Example:
    >>> measure_all([3, 1], [0, 1]).measurements()
    [(3, 0), (1, 1)]
)doc";

// Targets run from the most significant qubit down. For [0, 1, 2] the order is H(2), CR(1, 2,
// π/2), CR(0, 2, π/4), H(1), CR(0, 1, π/2), H(0), giving 3 H and 3 CR. The largest exponent j-i+1
// equals n, reached at i = 0 and j = n-1; hence 1023 qubits still give a divisor that fits a
// double, while 1024 do not.
inline constexpr const char* qft_doc = R"doc(qft(qubit_list: list[int]) -> QCircuit

The quantum Fourier transform of the register, without the final swaps.

For i = 0 .. n-1 with target t = qubit_list[n-1-i]: H(t), then, for
j = i+1 .. n-1, CR(qubit_list[n-1-j], t, 2π / 2^(j-i+1)). The output stands
in reversed qubit order (bit k of the transform on qubit_list[n-1-k]); QFT
adds the swap layer that puts it back.

Parameters:
    qubit_list: exactly a non-empty list of non-negative integers;
        qubit_list[0] is the least significant qubit.

Returns:
    A new QCircuit of n H gates and n(n-1)/2 CR gates.

Raises:
    TypeError: "Argument 'qubit_list' has incorrect type (expected list,
        got {type name})"; "量子比特列表第{i}个元素必须为整数，而非{type}".
    ValueError: "量子比特列表不能为空"; "量子比特索引不能为负数，第{i}个元素为{q}";
        the framework's error for a repeated index (CR on one qubit twice).
    OverflowError: "int too large to convert to float" for 1024 qubits or
        more, whose smallest angle 2π / 2^1024 no float holds.

Example:
    >>> [g.name for g in qft([0, 1]).gates()]
    ['H', 'CR', 'H']
)doc";

// The swaps must come after the whole of qft, since they undo the reversed order in which it
// leaves its output. With [0, 1, 2], n // 2 is 1, so the single SWAP(0, 2) is added and the middle
// qubit stays in place.
inline constexpr const char* QFT_doc = R"doc(QFT(qubit_list: list[int]) -> QCircuit

The quantum Fourier transform of the register, with the swap layer.

Maps |x> to 2^(-n/2) Σ_y exp(2πi·x·y/2^n) |y>, x and y read with
qubit_list[0] as bit 0. The gates are those of qft(qubit_list) followed by
SWAP(qubit_list[i], qubit_list[n-1-i]) for i < n // 2. QFT(...).dagger() is
the inverse transform.

Parameters:
    qubit_list: exactly a non-empty list of non-negative integers;
        qubit_list[0] is the least significant qubit.

Returns:
    A new QCircuit of n H, n(n-1)/2 CR and n // 2 SWAP gates.

Raises:
    TypeError: "Argument 'qubit_list' has incorrect type (expected list,
        got {type name})"; "量子比特列表第{i}个元素必须为整数，而非{type}".
    ValueError: "量子比特列表不能为空"; "量子比特索引不能为负数，第{i}个元素为{q}";
        the framework's error for a repeated index.
    OverflowError: "int too large to convert to float" for 1024 qubits or more.

Example:
    >>> [(g.name, g.qubits) for g in QFT([0, 1]).gates()]
    [('H', [1]), ('CR', [0, 1]), ('H', [0]), ('SWAP', [0, 1])]
)doc";

// The register must start in |0…0> because X flips a bit instead of setting it: loading 5 into a
// register that holds 1 leaves 4. Value 6 is binary 110, so with [4, 7, 9] the gates fall on
// qubits 7 and 9. Value 0 has bit length 0, so even an empty list is long enough.
inline constexpr const char* bind_doc = R"doc(bind_nonnegative_data(value: int, qubit_list: list[int]) -> QCircuit

X gates that load a non-negative integer into a register in |0…0>.

Bit k of value (least significant first) goes to qubit_list[k]: X on
qubit_list[k] for every set bit, in ascending k. Elements past the value's
bit length get no gate.

Parameters:
    value: exactly an int (not bool), at least 0.
    qubit_list: exactly a list of non-negative integers, at least as long as
        value's bit length.

Returns:
    A new QCircuit; empty for value 0 (whatever the list's length).

Raises:
    TypeError: "Argument 'value' has incorrect type (expected int, got
        {type name})", then the same for qubit_list (expected list);
        "量子比特列表第{i}个元素必须为整数，而非{type}".
    ValueError: "仅支持非负整数，传入value={value}" (tested before the elements);
        "量子比特索引不能为负数，第{i}个元素为{q}";
        "量子比特数量不足（需要至少{qnum}个，实际传入{len}个）".

Example:
    >>> [g.qubits for g in bind_nonnegative_data(5, [0, 1, 2]).gates()]
    [[0], [2]]
)doc";

// Keys read right to left against qubit_list: with [4, 7, 9], key "001" means that qubit 4 gave 1.
// The limit on select_max comes from 2^n, not from the number of entries, so 8 is accepted in the
// example although the dict has three. There "000" and "010" tie at 0.1 and the smaller key wins
// the second place. A select_max of 0 selects nothing.
inline constexpr const char* parse_dict_doc =
    R"doc(parse_quantum_result_dict(dict result: Dict[str, float], list qubit_list: List[int], int select_max: int = -1) -> Dict[str, float]

校验测量概率字典，并返回其副本或概率最大的若干项。

参数:
    result: 恰为 dict。键为只含 "0"、"1" 的字符串，每个字符对应一个量子比特，
        qubit_list[0] 对应最后一个字符；值为概率，按字典顺序用内置 sum 求和后
        与 1.0 之差的绝对值必须小于 1e-06。
    qubit_list: 恰为 list，只使用其长度 n。
    select_max: 恰为 int（不接受 bool），默认 -1 表示返回全部；
        0 到 2^n 之间的值表示返回概率最大的 select_max 项。

返回:
    新的 dict：select_max 为 -1 时为 result 的浅拷贝（保持原顺序）；否则为
    概率从大到小排列的前 select_max 项，概率相同时按键升序。

异常:
    TypeError: 参数类型不符（"Argument 'result' has incorrect type (expected
        dict, got ...)" 等）；"result的键必须是二进制字符串（如'0110'），而非{bit_str}"。
    ValueError: "二进制字符串'{bit_str}'长度为{key_length}，与量子比特数量{n_qubits}不匹配"；
        "测量概率总和为{total_prob}，不符合归一化条件（应为1.0）"；
        "select_max必须在[-1, {max_possible}]范围内，实际传入{select_max}"。

示例:
    >>> parse_quantum_result_dict({"000": 0.1, "111": 0.8, "010": 0.1}, [0, 1, 2], 2)
    {'111': 0.8, '000': 0.1}
)doc";

// The index carries the outcome: for two qubits, index 2 is binary 10, so qubit_list[1] gave 1 and
// qubit_list[0] gave 0. A selection drops those indices, so callers that need to know which
// outcome was likely should use the dict form. A number outside [0, 1] raises TypeError, not
// ValueError. Bool elements count as int here, although select_max refuses bool.
inline constexpr const char* parse_list_doc =
    R"doc(parse_quantum_result_list(list result: List[float], list qubit_list: List[int], int select_max: int = -1) -> List[float]

校验测量概率列表，并返回其副本或概率最大的若干个值。

参数:
    result: 恰为 list，长度为 2^n；元素 v 是取值为 v 的结果的概率
        （qubit_list[0] 为最低位），必须是 int 或 float（含子类）且位于 [0, 1]，
        按索引顺序用内置 sum 求和后与 1.0 之差的绝对值必须小于 1e-06。
    qubit_list: 恰为 list，只使用其长度 n。
    select_max: 恰为 int（不接受 bool），默认 -1 表示返回全部；
        0 到 len(result) 之间的值表示返回最大的 select_max 个概率值。

返回:
    新的 list：select_max 为 -1 时为 result 的浅拷贝；否则为从大到小排列的
    前 select_max 个概率值（相同时按索引升序），不含索引。

异常:
    TypeError: 参数类型不符（"Argument 'result' has incorrect type (expected
        list, got ...)" 等）；"result的元素必须是[0,1]范围内的数字，索引{idx}对应值为{prob}"。
    ValueError: "结果列表长度为{result_length}，与量子比特数量{n_qubits}不匹配（应为{expected_length}）"；
        "测量概率总和为{total_prob}，不符合归一化条件（应为1.0）"；
        "select_max必须在[-1, {max_possible}]范围内，实际传入{select_max}"。

示例:
    >>> parse_quantum_result_list([0.1, 0.2, 0.3, 0.4], [0, 1], 2)
    [0.4, 0.3]
)doc";

}  // namespace velmora_alg::plugin_docs
