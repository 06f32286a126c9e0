"""Module body, helper circuits and help texts of velmora_alg.Dorvane.Dorvane."""
import doctest
import inspect
import itertools

import numpy as np
import pytest

import velmora3.core as core
import velmora_alg.plugin as plugin
from dorvane_sim import basis_index, bits_of, gates, layout, read, run
from velmora3.core import CNOT, QCircuit, TOFFOLI, X
from velmora_alg import Dorvane as package
from velmora_alg.Dorvane import Dorvane as module
from velmora_alg.Dorvane.Dorvane import _qor, _zero_control, int_comparator

PUBLIC = ["int_comparator", "interpolation_comparator", "qubit_comparator", "qft_comparator",
          "qft_qubit_comparator"]


# --- module body ----------------------------------------------------------------

def test_namespace_in_load_order():
    names = [k for k in vars(module) if not k.startswith("__")]
    assert names[:7] == ["QCircuit", "TOFFOLI", "CNOT", "RY", "U1", "X", "np"]
    assert names[-7:] == ["int_comparator", "interpolation_comparator", "qubit_comparator", "_qor",
                          "_zero_control", "qft_comparator", "qft_qubit_comparator"]
    assert module.np is np
    for name in ["QCircuit", "TOFFOLI", "CNOT", "RY", "U1", "X"]:
        assert getattr(module, name) is getattr(core, name)


def test_star_import_of_the_toolkit():
    public = [k for k in vars(plugin) if not k.startswith("_")]
    assert len(public) == 21
    for name in public:
        assert getattr(module, name) is getattr(plugin, name)


def test_subpackage_reexports_the_public_functions():
    for name in PUBLIC:
        assert getattr(package, name) is getattr(module, name)
    assert not hasattr(package, "_qor")


@pytest.mark.parametrize("name, signature", [
    ("int_comparator", "(value, q_state, q_anc_cmp, function='geq', reuse=False)"),
    ("interpolation_comparator", "(value, q_state, q_anc_cmp, function='g', reuse=False)"),
    ("qubit_comparator", "(q_state_1, q_state_2, q_anc_cmp, function='geq')"),
    ("qft_comparator", "(value, q_state, q_cmp, function='geq')"),
    ("qft_qubit_comparator", "(q_state_1, q_state_2, q_cmp, function='geq')"),
    ("_qor", "(qbit1, qbit2, q_res)"),
    ("_zero_control", "(q_ctr, circuit_input)"),
])
def test_signatures_and_help_texts(name, signature):
    f = getattr(module, name)
    assert str(inspect.signature(f)) == signature
    assert f.__module__ == "velmora_alg.Dorvane.Dorvane"
    assert f.__doc__.startswith(name + signature)
    for section in ("Parameters:", "Returns:", "Raises:", "Example:"):
        assert section in f.__doc__


def test_help_text_examples_run():
    result = doctest.testmod(module, optionflags=doctest.NORMALIZE_WHITESPACE)
    assert result.attempted >= 20 and result.failed == 0


# --- _qor -------------------------------------------------------------------------

def test_qor_gates():
    assert layout(_qor(0, 1, 2)) == gates(X(0), X(1), X(2), TOFFOLI(0, 1, 2), X(0), X(1))
    assert layout(_qor(qbit1=5, q_res=0, qbit2=3)) == layout(_qor(5, 3, 0))


@pytest.mark.parametrize("a, b, r", list(itertools.product([0, 1], repeat=3)))
def test_qor_xors_the_or_and_undoes_itself(a, b, r):
    c = _qor(2, 0, 1)
    out = basis_index(run(c, 3, {2: a, 0: b, 1: r}))
    assert (read(out, [2]), read(out, [0]), read(out, [1])) == (a, b, r ^ (a | b))
    assert basis_index(run(QCircuit() << c << c, 3, {2: a, 0: b, 1: r})) == a << 2 | b | r << 1


@pytest.mark.parametrize("args, error, message", [
    ((0, 1.0, 2), TypeError, "量子比特索引必须为整数，而非 <class 'float'>"),
    ((0, 1, "2"), TypeError, "量子比特索引必须为整数，而非 <class 'str'>"),
    ((0, 1, -2), ValueError, "qubit index must be non-negative, got -2"),
    ((0, 1, 1), ValueError, None),
])
def test_qor_errors(args, error, message):
    with pytest.raises(error) as info:
        _qor(*args)
    if message is not None:
        assert str(info.value) == message


# --- _zero_control -------------------------------------------------------------

def test_zero_control_gates():
    assert layout(_zero_control(3, X(5))) == gates(X(3), X(5).control([3]), X(3))
    assert layout(_zero_control([0, 1], CNOT(2, 4))) == \
        gates(X(0), X(1), CNOT(2, 4).control([0, 1]), X(0), X(1))
    assert layout(_zero_control(7, _qor(0, 1, 2))) == \
        gates(X(7), *[g.control([7]) for g in _qor(0, 1, 2).gates()], X(7))


@pytest.mark.parametrize("bits", list(itertools.product([0, 1], repeat=3)))
def test_zero_control_acts_exactly_when_all_controls_are_zero(bits):
    c = _zero_control([0, 1], CNOT(2, 4))
    out = basis_index(run(c, 5, dict(zip([0, 1, 2], bits))))
    assert read(out, [0, 1, 2]) == read(sum(b << k for k, b in enumerate(bits)), [0, 1, 2])
    assert read(out, [4]) == (bits[0] == 0 and bits[1] == 0 and bits[2] == 1)


def test_zero_control_leaves_its_input_unchanged():
    body = QCircuit() << X(5)
    _zero_control(3, body)
    assert layout(body) == gates(X(5))


def test_zero_control_accepts_anything_with_control():
    class Deferred:
        def control(self, qubits):
            return CNOT(8, 9).control(qubits)
    assert layout(_zero_control(2, Deferred())) == gates(X(2), CNOT(8, 9).control([2]), X(2))


class ListSubclass(list):
    pass


@pytest.mark.parametrize("q_ctr, body, error, message", [
    (ListSubclass([3]), X(5), TypeError, "Argument 'qubit_list' has incorrect type (expected list, got ListSubclass)"),
    ((3, 4), X(5), TypeError, "量子比特索引必须为整数，而非 <class 'tuple'>"),
    (5, X(5), ValueError, None),
    (3, 42, AttributeError, None),
])
def test_zero_control_errors(q_ctr, body, error, message):
    with pytest.raises(error) as info:
        _zero_control(q_ctr, body)
    if message is not None:
        assert str(info.value) == message


def test_zero_control_refuses_what_a_circuit_cannot_take():
    class Odd:
        def control(self, qubits):
            return 42
    with pytest.raises(TypeError, match="a QCircuit takes gates and circuits, not int"):
        _zero_control(1, Odd())


# --- wrapping of single qubits -------------------------------------------------

class Index(int):
    """An index whose lookup of __len__ raises: it counts as having none."""
    @property
    def __len__(self):
        raise RuntimeError("no length here")


def test_an_object_whose_len_lookup_raises_is_wrapped():
    assert layout(int_comparator(-1, [0], Index(5))) == gates(X(5))


def test_single_qubit_registers_are_wrapped():
    c = int_comparator(1, 0, 1, "eq")
    assert layout(c) == gates(CNOT(0, 1))
    for x in range(2):
        assert read(basis_index(run(c, 2, bits_of(x, [0]))), [1]) == x
