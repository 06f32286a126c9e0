"""Outcome-probability validators of velmora_alg.plugin."""
import collections
import random

import numpy as np
import pytest

import velmora3.core as core
from velmora_alg.plugin import parse_quantum_result_dict as parse_dict
from velmora_alg.plugin import parse_quantum_result_list as parse_list

THREE = [0, 1, 2]


def normalisation_message(total):
    return f"测量概率总和为{total}，不符合归一化条件（应为1.0）"


# --- copies ---------------------------------------------------------------------

def test_dict_copy_keeps_order_and_objects():
    source = {"11": 0.25, "00": 0.25, "10": 0.5}
    for out in (parse_dict(source, [0, 1]), parse_dict(source, [0, 1], -1), parse_dict(source, [0, 1], select_max=-1)):
        assert out == source and out is not source and list(out) == list(source)
        assert all(out[k] is source[k] for k in source)
        out["11"] = 9
        assert source["11"] == 0.25


def test_list_copy_is_shallow_and_new():
    values = [0.5, 0.25, 0.25, 0]
    out = parse_list(values, [0, 1])
    assert out == values and out is not values
    assert all(a is b for a, b in zip(out, values))
    out.append(1)
    assert len(values) == 4


def test_integer_probabilities_stay_integers():
    assert type(parse_dict({"1": 1}, [0])["1"]) is int
    assert [type(v) for v in parse_list([0, 1], [0])] == [int, int]
    assert parse_list([0, True], [0], 1) == [True] and parse_list([0, True], [0], 1)[0] is True


# --- selection -------------------------------------------------------------------

@pytest.mark.parametrize("source, select_max, expected", [
    ({"000": 0.1, "111": 0.8, "010": 0.1}, 2, [("111", 0.8), ("000", 0.1)]),
    ({"010": 0.1, "111": 0.8, "000": 0.1}, 2, [("111", 0.8), ("000", 0.1)]),
    ({"010": 0.1, "111": 0.8, "000": 0.1}, 0, []),
    ({"010": 0.1, "111": 0.8, "000": 0.1}, 8, [("111", 0.8), ("000", 0.1), ("010", 0.1)]),
    ({"010": 0.1, "111": 0.8, "000": 0.1}, 3, [("111", 0.8), ("000", 0.1), ("010", 0.1)]),
    ({"001": 0.5, "000": 0.5}, 1, [("000", 0.5)]),
    ({"001": 1.5, "000": -0.5}, 2, [("001", 1.5), ("000", -0.5)]),
    ({"001": 0.0, "000": -0.0, "011": 1.0}, 3, [("011", 1.0), ("000", -0.0), ("001", 0.0)]),
    ({"001": 1, "000": 0.0, "100": False}, 3, [("001", 1), ("000", 0.0), ("100", False)]),
])
def test_dict_selection(source, select_max, expected):
    out = parse_dict(source, THREE, select_max)
    assert list(out.items()) == expected
    assert all(out[k] is source[k] for k in out)


@pytest.mark.parametrize("values, select_max, expected", [
    ([0.1, 0.4, 0.4, 0.1], 3, [0.4, 0.4, 0.1]),
    ([0.1, 0.4, 0.4, 0.1], 0, []),
    ([0.1, 0.4, 0.4, 0.1], 4, [0.4, 0.4, 0.1, 0.1]),
    ([0, 1, 0, 0], 2, [1, 0]),
    ([0.0, 1, 0, False], 4, [1, 0.0, 0, False]),
])
def test_list_selection(values, select_max, expected):
    out = parse_list(values, [0, 1], select_max)
    assert out == expected and [type(v) for v in out] == [type(v) for v in expected]


def test_list_ties_keep_index_order():
    values = [float("0.125") for _ in range(8)]
    assert len({id(v) for v in values}) == 8
    out = parse_list(values, THREE, 5)
    assert all(a is b for a, b in zip(out, values[:5])) and len(out) == 5


class Prob(float):
    """A float subclass: not on the plain-float path."""


class Key(str):
    """A str subclass: not on the plain-string path."""


def reference_dict_selection(source, select_max):
    return dict(sorted(source.items(), key=lambda kv: (-kv[1], kv[0]))[:select_max])


@pytest.mark.parametrize("wrap_key, wrap_value", [(str, float), (Key, float), (str, Prob), (str, np.float64)])
def test_dict_selection_matches_the_interpreter_sort(wrap_key, wrap_value):
    rng = random.Random(7)
    raw = [rng.choice([0, 1, 2, 4]) for _ in range(16)]
    keys = rng.sample(range(16), 16)
    source = {wrap_key(format(k, "04b")): wrap_value(v / sum(raw)) for k, v in zip(keys, raw)}
    for select_max in (0, 3, 10, 16):
        out = parse_dict(source, [0, 1, 2, 3], select_max)
        assert list(out.items()) == list(reference_dict_selection(source, select_max).items())
        assert all(type(k) is wrap_key and type(v) is wrap_value for k, v in out.items())


@pytest.mark.parametrize("wrap", [float, Prob, np.float64])
def test_list_selection_matches_the_interpreter_sort(wrap):
    rng = random.Random(3)
    raw = [rng.choice([0, 1, 2, 4]) for _ in range(32)]
    values = [wrap(v / sum(raw)) for v in raw]
    for select_max in (0, 1, 7, 32):
        out = parse_list(values, [0, 1, 2, 3, 4], select_max)
        expected = [p for p, i in sorted(((p, i) for i, p in enumerate(values)), key=lambda x: (-x[0], x[1]))]
        assert len(out) == select_max and all(a is b for a, b in zip(out, expected))


def test_unorderable_values_raise_the_interpreters_error_only_when_compared():
    source = {"0": 1 + 0j, "1": 0j}
    assert parse_dict(source, [0]) == source
    assert parse_dict({"0": 1 + 0j}, [0], 1) == {"0": 1 + 0j}
    with pytest.raises(TypeError, match="'<' not supported between instances of 'complex' and 'complex'"):
        parse_dict(source, [0], 1)


def test_wide_register_accepts_select_max_up_to_two_to_the_n():
    source = {"0" * 32: 0.5, "1" * 32: 0.5}
    assert parse_dict(source, list(range(32)), 4294967296) == source
    with pytest.raises(ValueError) as info:
        parse_dict(source, list(range(32)), 4294967297)
    assert str(info.value) == "select_max必须在[-1, 4294967296]范围内，实际传入4294967297"


# --- argument types --------------------------------------------------------------

VALID_DICT = {"0": 0.5, "1": 0.5}
VALID_LIST = [0.5, 0.5]


class DictSubclass(dict):
    pass


@pytest.mark.parametrize("parser, args, message", [
    (parse_dict, (collections.OrderedDict(VALID_DICT), [0]), "Argument 'result' has incorrect type (expected dict, got collections.OrderedDict)"),
    (parse_dict, (collections.defaultdict(float, VALID_DICT), [0]), "Argument 'result' has incorrect type (expected dict, got collections.defaultdict)"),
    (parse_dict, (DictSubclass(VALID_DICT), [0]), "Argument 'result' has incorrect type (expected dict, got DictSubclass)"),
    (parse_dict, ((("0", 1.0),), [0]), "Argument 'result' has incorrect type (expected dict, got tuple)"),
    (parse_dict, (None, None, None), "Argument 'result' has incorrect type (expected dict, got NoneType)"),
    (parse_dict, (VALID_DICT, (0,)), "Argument 'qubit_list' has incorrect type (expected list, got tuple)"),
    (parse_dict, (VALID_DICT, range(1)), "Argument 'qubit_list' has incorrect type (expected list, got range)"),
    (parse_dict, (VALID_DICT, [0], True), "Argument 'select_max' has incorrect type (expected int, got bool)"),
    (parse_dict, (VALID_DICT, [0], 1.0), "Argument 'select_max' has incorrect type (expected int, got float)"),
    (parse_dict, (VALID_DICT, [0], np.int64(1)), "Argument 'select_max' has incorrect type (expected int, got numpy.int64)"),
    (parse_dict, (VALID_DICT, [0], None), "Argument 'select_max' has incorrect type (expected int, got NoneType)"),
    (parse_list, (tuple(VALID_LIST), [0]), "Argument 'result' has incorrect type (expected list, got tuple)"),
    (parse_list, (np.array(VALID_LIST), [0]), "Argument 'result' has incorrect type (expected list, got numpy.ndarray)"),
    (parse_list, (VALID_LIST, None), "Argument 'qubit_list' has incorrect type (expected list, got NoneType)"),
    (parse_list, (VALID_LIST, [0], False), "Argument 'select_max' has incorrect type (expected int, got bool)"),
    # The type tests come before everything else, in parameter order.
    (parse_list, ([-1], [0, 1], "9"), "Argument 'select_max' has incorrect type (expected int, got str)"),
    (parse_dict, ({5: 7}, (0,), "9"), "Argument 'qubit_list' has incorrect type (expected list, got tuple)"),
])
def test_argument_type_errors(parser, args, message):
    with pytest.raises(TypeError) as info:
        parser(*args)
    assert str(info.value) == message


# --- dictionary content errors ----------------------------------------------------

@pytest.mark.parametrize("source, qubits, select_max, error, message", [
    ({"00": 0.5, "2": 0.5}, [0], -1, TypeError, "result的键必须是二进制字符串（如'0110'），而非2"),
    ({5: 1.0}, [0], -1, TypeError, "result的键必须是二进制字符串（如'0110'），而非5"),
    ({(0, 1): 1.0}, [0], -1, TypeError, "result的键必须是二进制字符串（如'0110'），而非(0, 1)"),
    ({"0 ": 1.0}, [0, 1], -1, TypeError, "result的键必须是二进制字符串（如'0110'），而非0 "),
    ({"０": 1.0}, [0], -1, TypeError, "result的键必须是二进制字符串（如'0110'），而非０"),
    ({"": 1.0}, [0], -1, ValueError, "二进制字符串''长度为0，与量子比特数量1不匹配"),
    ({"0": 0.5, "10": 0.5}, [0], -1, ValueError, "二进制字符串'10'长度为2，与量子比特数量1不匹配"),
    ({}, [0], -1, ValueError, normalisation_message(0)),
    ({"0": 0.5, "1": 0.4}, [0], -1, ValueError, normalisation_message(0.9)),
    ({"0": 1.1}, [0], -1, ValueError, normalisation_message(1.1)),
    ({"0": 0.999999}, [0], -1, ValueError, normalisation_message(0.999999)),
    ({"0": float("nan")}, [0], -1, ValueError, normalisation_message("nan")),
    ({"0": float("inf"), "1": -float("inf")}, [0], -1, ValueError, normalisation_message("nan")),
    ({"0": 2, "1": 0}, [0], -1, ValueError, normalisation_message(2)),
    ({"0": 0.5, "1": 0.5}, [0, 1, 2], -1, ValueError, "二进制字符串'0'长度为1，与量子比特数量3不匹配"),
    ({"000": 1.0}, [0, 1, 2], 9, ValueError, "select_max必须在[-1, 8]范围内，实际传入9"),
])
def test_dict_content_errors(source, qubits, select_max, error, message):
    with pytest.raises(error) as info:
        parse_dict(source, qubits, select_max)
    assert str(info.value) == message


def test_dict_all_character_tests_precede_all_length_tests():
    with pytest.raises(TypeError, match="而非102$"):
        parse_dict({"0000": 0.5, "102": 0.5}, [0])


def test_dict_key_text_is_formatted_like_an_fstring():
    class Shown:
        def __format__(self, format_spec):
            return f"<shown{format_spec!r}>"

        def __hash__(self):
            return 1

    with pytest.raises(TypeError) as info:
        parse_dict({Shown(): 1.0}, [0])
    assert str(info.value).endswith("而非<shown''>")


def test_dict_key_text_with_lone_surrogate():
    key = "0\udc80"
    with pytest.raises(TypeError) as info:
        parse_dict({key: 1.0}, [0])
    assert info.value.args[0] == "result的键必须是二进制字符串（如'0110'），而非" + key


def test_dict_string_subclass_keys_are_strings():
    assert parse_dict({Key("1"): 1.0}, [0]) == {"1": 1.0}


@pytest.mark.parametrize("total, passes", [
    (1 + 5e-07, True),
    (1 - 5e-07, True),
    (1.000001, True),     # 1.000001 - 1.0 is just below 1e-06
    (0.999999, False),    # 1.0 - 0.999999 is just above
    (1.0000011, False),
    (1.1, False),
    (0.9, False),
])
def test_normalisation_border(total, passes):
    source = {"0": total, "1": 0.0}
    candidates = [lambda: parse_dict(source, [0])]
    if total <= 1:
        candidates.append(lambda: parse_list([0.0, total], [0]))
    for parse in candidates:
        if passes:
            parse()
        else:
            with pytest.raises(ValueError) as info:
                parse()
            assert str(info.value) == normalisation_message(total)


def test_total_is_the_builtin_sum():
    # The interpreter's float sum is compensated: a plain left-to-right sum
    # would show 0.7979999999999999.
    values = [0.046, 0.189, 0.18, 0.006, 0.005, 0.108, 0.188, 0.076]
    naive = 0
    for v in values:
        naive += v
    assert str(naive) != str(sum(values))
    with pytest.raises(ValueError) as info:
        parse_list(values, THREE)
    assert str(info.value) == normalisation_message(sum(values))
    with pytest.raises(ValueError) as info:
        parse_dict({format(k, "03b"): v for k, v in enumerate(values)}, THREE)
    assert str(info.value) == normalisation_message(sum(values))
    tenths = [0.1] * 10 + [0.0] * 6
    assert parse_list(tenths, [0, 1, 2, 3]) == tenths


def test_dict_value_errors_of_the_interpreter_propagate():
    with pytest.raises(TypeError, match=r"unsupported operand type\(s\) for \+: 'int' and 'str'"):
        parse_dict({"0": "a"}, [0])
    with pytest.raises(OverflowError, match="int too large to convert to float"):
        parse_dict({"0": 10**400}, [0])


def test_dict_values_with_their_own_arithmetic():
    source = {"0": np.float64(0.25), "1": np.float64(0.75)}
    assert parse_dict(source, [0], 1) == {"1": 0.75}
    big = {"0": 10**30 + 1, "1": -(10**30)}
    assert parse_dict(big, [0], 2) == {"0": 10**30 + 1, "1": -(10**30)}


@pytest.mark.parametrize("select_max, expected", [(-1, {"": 1.0}), (0, {}), (1, {"": 1.0})])
def test_empty_register_dict(select_max, expected):
    assert parse_dict({"": 1.0}, [], select_max) == expected


# --- list content errors -------------------------------------------------------------

@pytest.mark.parametrize("values, qubits, select_max, error, message", [
    ([1.5, -0.5], [0], -1, TypeError, "result的元素必须是[0,1]范围内的数字，索引0对应值为1.5"),
    ([0.5, -1], [0, 1], -1, TypeError, "result的元素必须是[0,1]范围内的数字，索引1对应值为-1"),
    ([0.5, "0.5"], [0], -1, TypeError, "result的元素必须是[0,1]范围内的数字，索引1对应值为0.5"),
    ([0.5, None], [0], -1, TypeError, "result的元素必须是[0,1]范围内的数字，索引1对应值为None"),
    ([np.float32(0.5), 0.5], [0], -1, TypeError, "result的元素必须是[0,1]范围内的数字，索引0对应值为0.5"),
    ([np.int64(1), 0], [0], -1, TypeError, "result的元素必须是[0,1]范围内的数字，索引0对应值为1"),
    ([0.5, 0.5j], [0], -1, TypeError, "result的元素必须是[0,1]范围内的数字，索引1对应值为0.5j"),
    ([2**70, 0], [0], -1, TypeError, f"result的元素必须是[0,1]范围内的数字，索引0对应值为{2**70}"),
    ([], [], -1, ValueError, "结果列表长度为0，与量子比特数量0不匹配（应为1）"),
    ([0.25] * 4, [0], -1, ValueError, "结果列表长度为4，与量子比特数量1不匹配（应为2）"),
    ([1.0], [0] * 70, -1, ValueError, f"结果列表长度为1，与量子比特数量70不匹配（应为{2**70}）"),
    ([float("nan"), 1.0], [0], -1, ValueError, normalisation_message("nan")),
    ([0.5, 0.4], [0], -1, ValueError, normalisation_message(0.9)),
    ([0, 0], [0], -1, ValueError, normalisation_message(0)),
    ([0.5, 0.5], [0], 3, ValueError, "select_max必须在[-1, 2]范围内，实际传入3"),
    ([0.5, 0.5], [0], -2, ValueError, "select_max必须在[-1, 2]范围内，实际传入-2"),
])
def test_list_content_errors(values, qubits, select_max, error, message):
    with pytest.raises(error) as info:
        parse_list(values, qubits, select_max)
    assert str(info.value) == message


def test_list_element_test_precedes_length_test():
    with pytest.raises(TypeError, match="索引2对应值为-0.1$"):
        parse_list([0.5, 0.5, -0.1], [0])


def test_list_accepts_bools_and_float_subclasses():
    values = [True, False, np.float64(0.0), Prob(0.0)]
    assert parse_list(values, [0, 1]) == values


def test_list_elements_compared_with_their_own_operators():
    class Odd(float):
        def __lt__(self, other):
            return False

        def __gt__(self, other):
            return False

    values = [Odd(2.0), Odd(-1.0)]
    assert parse_list(values, [0]) == values


@pytest.mark.parametrize("qubits", [["a", None], [-5, 3.5]])
def test_only_the_length_of_qubit_list_counts(qubits):
    assert parse_list([0.25] * 4, qubits) == [0.25] * 4
    assert parse_dict({"01": 1.0}, qubits) == {"01": 1.0}


def test_parsers_accept_simulator_output():
    qvm = core.CPUQVM()
    qvm.run(core.QProg(3) << core.H(0) << core.X(2), 1)
    result = qvm.result()
    probs = result.get_prob_dict(THREE)
    assert parse_dict(probs, THREE, select_max=-1) == probs
    assert parse_dict(probs, THREE, 2) == pytest.approx({"100": 0.5, "101": 0.5})
    assert parse_list(result.get_prob_list(THREE), THREE, 2) == pytest.approx([0.5, 0.5])


def test_large_list_fast_path_agrees_with_the_interpreter():
    raw = np.random.default_rng(5).random(2**12)
    values = (raw / raw.sum()).tolist()
    out = parse_list(values, list(range(12)), 100)
    expected = [p for p, i in sorted(((p, i) for i, p in enumerate(values)), key=lambda x: (-x[0], x[1]))][:100]
    assert out == expected
