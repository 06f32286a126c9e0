"""Property-based fuzz test of every public callable of the circuit toolkit
(velmora_alg.plugin) and of the comparators (velmora_alg.Dorvane), and of
every member of the toolkit's hadamard_circuit class: adversarial arguments,
in every position and in any number, must give a result or an ordinary
exception."""
import pytest
from hypothesis import given
from hypothesis import strategies as st

import velmora_alg.Dorvane as dorvane
import velmora_alg.Dorvane.Dorvane as dorvane_module
import velmora_alg.plugin as plugin
from fuzz_support import FUZZ_SETTINGS, adversarial_values, argument_lists, keep_small, survives

TOOLKIT = ["hadamard_circuit", "apply_QGate", "measure_all", "qft", "QFT", "bind_nonnegative_data",
           "parse_quantum_result_dict", "parse_quantum_result_list"]
COMPARATORS = ["int_comparator", "interpolation_comparator", "qubit_comparator", "qft_comparator",
               "qft_qubit_comparator"]
HELPER_CIRCUITS = ["_qor", "_zero_control"]
CALLABLES = ([(plugin, name) for name in TOOLKIT] + [(dorvane, name) for name in COMPARATORS]
             + [(dorvane_module, name) for name in HELPER_CIRCUITS])
CODES = ["g", "geq", "s", "seq", "eq", "neq", "x", ""]


def test_every_public_callable_is_fuzzed():
    fuzzed = set(TOOLKIT) | set(COMPARATORS)
    for module in (plugin, dorvane):
        own = {name for name in getattr(module, "__all__", dir(module))
               if not name.startswith("_") and callable(getattr(module, name))
               and getattr(getattr(module, name), "__module__", "").startswith("velmora_alg")}
        assert own <= fuzzed, own - fuzzed


@pytest.mark.parametrize("module, name", CALLABLES, ids=[name for _, name in CALLABLES])
@FUZZ_SETTINGS
@given(n_args=st.integers(0, 6), data=st.data())
def test_fuzz_callable(module, name, n_args, data):
    args = data.draw(argument_lists(n_args, small_sizes=True))
    survives(getattr(module, name), *args)


@pytest.mark.parametrize("name", COMPARATORS)
@FUZZ_SETTINGS
@given(value=adversarial_values(), registers=st.lists(adversarial_values(), min_size=2, max_size=2),
       code=st.sampled_from(CODES), reuse=st.booleans())
def test_fuzz_comparator_with_a_valid_shape(name, value, registers, code, reuse):
    """Arguments of the right kinds in the right places, with odd contents:
    reaches deeper into the comparators than wholly random arguments."""
    first, second = (keep_small(r) for r in registers)
    fn = getattr(dorvane, name)
    if name in ("int_comparator", "interpolation_comparator"):
        survives(fn, keep_small(value), first, second, code, reuse)
    elif name == "qft_comparator":
        survives(fn, keep_small(value), first, second, code)
    else:
        survives(fn, first, [4, 5, 6], second, code)
        survives(fn, [0, 1], first, second, code)


@FUZZ_SETTINGS
@given(n_args=st.integers(0, 3), data=st.data(), member=st.sampled_from(
    ["__init__", "gates", "dagger", "control", "insert", "__lshift__", "__len__", "__repr__", "__str__"]))
def test_fuzz_hadamard_circuit_members(n_args, data, member):
    circuit = plugin.hadamard_circuit([0, 1, 2])
    args = data.draw(argument_lists(n_args, small_sizes=True))
    survives(getattr(circuit, member), *args)
    survives(repr, circuit)
    survives(len, circuit)
