"""Property-based fuzz test of velmora_alg.Pimbrel.Pimbrel: every public callable,
called with adversarial arguments, returns or raises an ordinary exception."""
from hypothesis import given
from hypothesis import strategies as st

from fuzz_support import FUZZ_SETTINGS, adversarial_values, argument_lists, survives
from velmora_alg.Pimbrel.Pimbrel import QSpare_Code

MODES = st.sampled_from(["walsh", "fourier"])


def is_long(value):
    """A range long enough that SymPy's pure-Python fwht would take minutes
    (still far below what the memory test refuses)."""
    if isinstance(value, range):
        return len(value) > 4096
    if isinstance(value, (list, tuple)):
        return any(is_long(v) for v in value)
    if isinstance(value, dict):
        return any(is_long(v) for v in value.values())
    return False


BOUNDED = adversarial_values().filter(lambda v: not is_long(v))

DISTRIBUTIONS = st.lists(st.floats(0.0, 1.0), min_size=1, max_size=9).filter(lambda p: sum(p) > 0).map(
    lambda p: [v / sum(p) for v in p])


@FUZZ_SETTINGS
@given(args=argument_lists(3))
def test_fuzz_construction(args):
    survives(QSpare_Code, *args)


@FUZZ_SETTINGS
@given(prob_list=DISTRIBUTIONS, cut=adversarial_values(), mode=st.one_of(MODES, adversarial_values()),
       qubits=BOUNDED)
def test_fuzz_valid_distributions_with_adversarial_settings(prob_list, cut, mode, qubits):
    code = QSpare_Code(prob_list, cut, mode)
    survives(code.Quantum_Res)
    survives(code.quantum_cir, qubits)
    survives(code.Transform, code.amp)


@FUZZ_SETTINGS
@given(arr=adversarial_values(), n=adversarial_values())
def test_fuzz_select(arr, n):
    survives(QSpare_Code([0.5, 0.5]).select_top_n_complex_numbers, arr, n)


@FUZZ_SETTINGS
@given(mode=MODES, amp=BOUNDED)
def test_fuzz_transform(mode, amp):
    survives(QSpare_Code([0.25, 0.25, 0.5], mode=mode).Transform, amp)


@FUZZ_SETTINGS
@given(mode=MODES, name=st.sampled_from(["amp", "cut", "mode", "qubits_num"]), value=BOUNDED,
       qubits=st.one_of(st.just([0, 1]), BOUNDED))
def test_fuzz_reassigned_attributes(mode, name, value, qubits):
    code = QSpare_Code([0.1, 0.2, 0.3, 0.4], mode=mode)
    setattr(code, name, value)
    survives(code.Quantum_Res)
    survives(code.quantum_cir, qubits)


@FUZZ_SETTINGS
@given(name=st.sampled_from(["amp", "cut", "mode", "qubits_num", "prob"]))
def test_fuzz_missing_attributes(name):
    code = QSpare_Code([0.5, 0.5])
    delattr(code, name)
    survives(code.Quantum_Res)
    survives(code.Transform, [1.0, 0.0])
    bare = QSpare_Code.__new__(QSpare_Code)
    survives(bare.Quantum_Res)
    survives(bare.quantum_cir, [0])
