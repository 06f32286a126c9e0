// The circuit toolkit's builders (velmora_alg.plugin), shared with the modules
// that build on them, so that every caller gets the same checks, the same
// messages and the same gates. Each takes the caller's Python arguments as
// they came and raises Python exceptions (through py::error_already_set or
// pybind11's exception types); errors of the framework (an index it refuses,
// CR with equal control and target) propagate unchanged.
#pragma once

#include <pybind11/pybind11.h>

#include "velmora/circuit.hpp"
#include "velmora/gate.hpp"
#include "velmora/program.hpp"

namespace velmora_alg {

namespace py = pybind11;

// The toolkit's Hadamard layer class: a framework circuit that its
// constructor fills with H on each listed qubit.
struct HadamardCircuit : velmora::Circuit {};

// Appends H(x) to `circuit` for each element x of qubit_list, in order.
//   TypeError  "Argument 'qubit_list' has incorrect type (expected list, got {type name})"
//   TypeError  "量子比特索引必须是整数，而非 {type}"   (element not an int)
//   ValueError "size_t类型不允许负数，输入索引为 {x}"  (element < 0)
// Each element is tested just before its gate is appended.
void append_hadamard_layer(velmora::Circuit& circuit, py::handle qubit_list);

// apply_QGate: one gate func_obj(q) per element q, in list order.
//   TypeError "Argument 'qubit_list' has incorrect type (expected list, got {type name})"
//   TypeError "量子比特索引必须为整数，而非 {type}"      (element not an int; no sign test)
//   TypeError "func_obj必须返回QGate类型，而非 {type}"  (the result is no QGate)
// Whatever func_obj raises propagates.
velmora::Circuit apply_gate_layer(py::handle qubit_list, py::handle func_obj);

// apply_gate_layer with the framework's factory of a single-qubit gate without
// angles (X, H, Z, Y, I) as func_obj: the same gates, checks and messages
// (the framework refuses a negative element), without calling into Python.
// Throws std::invalid_argument for a kind that is not such a gate.
velmora::Circuit apply_gate_layer(py::handle qubit_list, velmora::GateKind kind);

// measure_all: measure(q, c) for each pair, in order.
//   TypeError  "Argument 'qubit_list' …" then "Argument 'cbit_list' …" (exact lists)
//   TypeError  "量子比特列表第{i}个元素必须为整数，而非 {type}"   (all qubit elements first)
//   TypeError  "经典比特列表第{i}个元素必须为整数，而非 {type}"   (then all classical-bit elements)
//   ValueError "量子比特列表长度（{nq}）与经典比特列表长度（{nc}）不相等"
//   ValueError "量子比特索引不能为负数，传入{q}" / "经典比特索引不能为负数，传入{c}" (per pair, before its append)
velmora::Program measure_all_program(py::handle qubit_list, py::handle cbit_list);

// QFT (with_swap_layer) and qft (without): the quantum Fourier transform of
// the register, qubit_list[0] least significant.
//   TypeError    "Argument 'qubit_list' has incorrect type (expected list, got {type name})"
//   ValueError   "量子比特列表不能为空"
//   TypeError    "量子比特列表第{i}个元素必须为整数，而非{type}"
//   ValueError   "量子比特索引不能为负数，第{i}个元素为{q}"
//   OverflowError "int too large to convert to float" once a controlled phase
//                needs 2π / 2^1024 (registers of 1024 qubits or more), as the
//                interpreter's float division by 2**1024 raises it.
velmora::Circuit fourier_circuit(py::handle qubit_list, bool with_swap_layer);

// bind_nonnegative_data: X on qubit_list[k] for each set bit k of value.
//   TypeError  "Argument 'value' has incorrect type (expected int, got {type name})"
//   TypeError  "Argument 'qubit_list' has incorrect type (expected list, got {type name})"
//   ValueError "仅支持非负整数，传入value={value}"
//   then the element test of fourier_circuit, then
//   ValueError "量子比特数量不足（需要至少{qnum}个，实际传入{len}个）"
velmora::Circuit load_nonnegative_value(py::handle value, py::handle qubit_list);

}  // namespace velmora_alg
