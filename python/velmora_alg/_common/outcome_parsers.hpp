// The toolkit's outcome-probability validators (parse_quantum_result_dict,
// parse_quantum_result_list of velmora_alg.plugin), shared with the modules
// that read simulator outcomes. Arguments are the caller's objects as they
// came; errors are Python exceptions, thrown as py::error_already_set.
#pragma once

#include <pybind11/pybind11.h>

namespace velmora_alg {

namespace py = pybind11;

// Validates an outcome-probability dictionary (keys: strings of "0"/"1", one
// character per listed qubit; values summing to 1 within 1e-06) and returns a
// shallow copy (select_max == -1) or the select_max most probable entries,
// highest first, ties by ascending key.
//   TypeError  "Argument '{result|qubit_list|select_max}' has incorrect type (expected dict|list|int, got …)"
//   TypeError  "result的键必须是二进制字符串（如'0110'），而非{bit_str}"
//   ValueError "二进制字符串'{bit_str}'长度为{key_length}，与量子比特数量{n_qubits}不匹配"
//   ValueError "测量概率总和为{total_prob}，不符合归一化条件（应为1.0）"
//   ValueError "select_max必须在[-1, {2^n}]范围内，实际传入{select_max}"
// Errors of the built-in sum, of the subtraction, abs or comparison of the
// total, and of the ordering of the values propagate unchanged.
py::dict parse_result_dict(py::handle result, py::handle qubit_list, py::handle select_max);

// Validates an outcome-probability list (2^n ints or floats in [0, 1] summing
// to 1 within 1e-06) and returns a shallow copy (select_max == -1) or the
// select_max largest values, highest first, ties by ascending index.
//   TypeError  "Argument '{result|qubit_list|select_max}' has incorrect type (expected list|list|int, got …)"
//   TypeError  "result的元素必须是[0,1]范围内的数字，索引{idx}对应值为{prob}"
//   ValueError "结果列表长度为{result_length}，与量子比特数量{n_qubits}不匹配（应为{expected_length}）"
//   ValueError "测量概率总和为{total_prob}，不符合归一化条件（应为1.0）"
//   ValueError "select_max必须在[-1, {len(result)}]范围内，实际传入{select_max}"
py::list parse_result_list(py::handle result, py::handle qubit_list, py::handle select_max);

}  // namespace velmora_alg
