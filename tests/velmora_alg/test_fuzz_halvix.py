"""Property-based fuzz test of velmora_alg.QSVM.halvix: every public callable
returns or raises an ordinary exception on adversarial arguments."""
import operator

from hypothesis import assume, given
from hypothesis import strategies as st

from fuzz_support import FUZZ_SETTINGS, adversarial_values, argument_lists, survives
from velmora_alg.QSVM import QuantumKernel_tessik
from velmora_alg.QSVM.halvix import _build_circuit, _run_circuit


def index_value(obj):
    try:
        return operator.index(obj)
    except Exception:
        return None


def not_a_mid_sized_state(n_qbits):
    """A real run on 17 to 61 qubits is legitimate but slow (a state of up to
    many GiB, refused only past this machine's memory): keep fuzz runs small."""
    n = index_value(n_qbits)
    return n is None or not 16 < n < 62


def materialises_small(value):
    """numpy's asarray turns a range into an array of all its elements; a huge
    one is numpy's own MemoryError, a merely large one only costs time."""
    if isinstance(value, range):
        return len(value) <= 10_000
    if isinstance(value, (list, tuple)):
        return all(materialises_small(v) for v in value)
    if isinstance(value, dict):
        return all(materialises_small(v) for v in value.values())
    return True


@FUZZ_SETTINGS
@given(args=argument_lists(4))
def test_fuzz_build_circuit(args):
    survives(_build_circuit, *args)


@FUZZ_SETTINGS
@given(args=argument_lists(3))
def test_fuzz_run_circuit(args):
    assume(not_a_mid_sized_state(args[0]))
    survives(_run_circuit, *args)


@FUZZ_SETTINGS
@given(args=argument_lists(2))
def test_fuzz_constructor(args):
    survives(QuantumKernel_tessik, *args)
    survives(QuantumKernel_tessik, batch_size=3, n_qbits=args[0])


@FUZZ_SETTINGS
@given(batch_size=st.one_of(st.integers(-3, 5), adversarial_values()),
       n_qbits=st.one_of(st.integers(-1, 5), adversarial_values()),
       x_vec=adversarial_values(), y_vec=st.one_of(st.none(), adversarial_values()))
def test_fuzz_evaluate(batch_size, n_qbits, x_vec, y_vec):
    assume(materialises_small(x_vec) and materialises_small(y_vec))
    kernel = QuantumKernel_tessik(n_qbits=n_qbits)
    # evaluate reads the settings when it needs them: any value may be there
    kernel._batch_size = batch_size
    survives(kernel.evaluate, x_vec, y_vec)
    survives(kernel.evaluate, x_vec)


@FUZZ_SETTINGS
@given(rows=st.lists(st.lists(st.one_of(st.floats(), st.integers(-5, 5)), min_size=3, max_size=3),
                     min_size=1, max_size=6),
       n_qbits=st.integers(0, 4), batch_size=st.integers(-1, 4))
def test_fuzz_evaluate_numeric_rows(rows, n_qbits, batch_size):
    """Real-valued samples of any magnitude (NaN, infinities, huge angles)."""
    kernel = QuantumKernel_tessik(batch_size=batch_size, n_qbits=n_qbits)
    survives(kernel.evaluate, rows)
    survives(kernel.evaluate, rows, rows[::-1])
