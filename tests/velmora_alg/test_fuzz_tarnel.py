"""Property-based fuzzing of velmora_alg.Tarnel.Tarnel: every callable, with
adversarial arguments and with arguments shaped closely enough to the real
ones to reach the circuits and the simulator."""
import math
import types

import numpy as np
import pytest
from hypothesis import given
from hypothesis import strategies as st

from fuzz_support import FUZZ_SETTINGS, adversarial_values, argument_lists, survives
from velmora3.core import CPUQVM
from velmora_alg.Tarnel.Tarnel import (
    _QMachine,
    _cnot_cir,
    _init_cir,
    _measure_cir,
    _phase_estimation_cir,
    _phase_estimation_reverse_cir,
    _preprocessing,
    _transition_cir,
    _transition_reverse_cir,
    tarnel,
)


CALLABLES = [
    (tarnel, 2), (_QMachine, 2), (_init_cir, 3), (_measure_cir, 3), (_preprocessing, 1),
    (_phase_estimation_cir, 4), (_phase_estimation_reverse_cir, 3), (_transition_cir, 2), (_cnot_cir, 1),
    (_transition_reverse_cir, 1),
]

# Qubit lists that the gates accept, or nearly: small indices, a few bad ones.
small_qubits = st.integers(min_value=-1, max_value=9)
qubit_lists = st.one_of(st.lists(small_qubits, max_size=9), st.lists(st.integers(0, 9), min_size=8, max_size=8),
                        adversarial_values())
feature_counts = st.one_of(st.sampled_from([2, 4, 3, 0, 2.0, 4.0, np.int64(2), math.nan]), adversarial_values())
eigenvalues = st.one_of(st.lists(st.floats(allow_nan=True), max_size=3), adversarial_values())


@st.composite
def samples(draw):
    """Data sets of a few samples and features, in odd dtypes, NaN and inf included."""
    rows = draw(st.integers(0, 6))
    cols = draw(st.integers(0, 5))
    dtype = draw(st.sampled_from(["float64", "int64", "complex128", "bool", "float32", "object"]))
    values = draw(st.lists(st.one_of(st.integers(-5, 5), st.sampled_from([math.nan, math.inf, 1e300, 0.5])),
                           min_size=rows * cols, max_size=rows * cols))
    with np.errstate(all="ignore"):
        return np.array(values, dtype=float).reshape(rows, cols).astype(dtype)


@FUZZ_SETTINGS
@given(data=st.data())
def test_fuzz_every_callable_with_adversarial_arguments(data):
    for fn, arity in CALLABLES:
        args = data.draw(argument_lists(arity))
        survives(fn, *args)


@FUZZ_SETTINGS
@given(q_list=qubit_lists, m=eigenvalues, tao=adversarial_values(), n=feature_counts)
def test_fuzz_phase_estimation(q_list, m, tao, n):
    for builder in (_phase_estimation_cir, _phase_estimation_reverse_cir):
        survives(builder, q_list, m, tao, n)
        survives(builder, q_list, m, tao)
        survives(builder, q_list=q_list, m=m, tao=tao, n=n)


@FUZZ_SETTINGS
@given(q_list=qubit_lists, n=feature_counts)
def test_fuzz_transitions_and_flag(q_list, n):
    for builder in (_transition_cir, _transition_reverse_cir):
        survives(builder, q_list, n)
        survives(builder, q_list=q_list)
    survives(_cnot_cir, q_list)


@FUZZ_SETTINGS
@given(q_list=st.one_of(st.lists(small_qubits, max_size=4), adversarial_values()),
       c_list=st.one_of(st.lists(small_qubits, max_size=4), adversarial_values()),
       prog=adversarial_values())
def test_fuzz_measurement_program(prog, q_list, c_list):
    survives(_measure_cir, prog, q_list, c_list)


@FUZZ_SETTINGS
@given(count=st.one_of(st.integers(-2, 40), adversarial_values()), c_bits=adversarial_values(),
       q_list=st.one_of(st.lists(small_qubits, max_size=3), adversarial_values()))
def test_fuzz_holder_and_preliminary_run(count, c_bits, q_list):
    survives(_QMachine, count, c_bits)
    survives(_init_cir, types.SimpleNamespace(q_list=q_list, machine=CPUQVM()), None)
    survives(_init_cir, types.SimpleNamespace(q_list=q_list, machine=q_list), None, 4)


@pytest.mark.filterwarnings("ignore::RuntimeWarning")
@FUZZ_SETTINGS
@given(sample=samples(), k=st.one_of(st.sampled_from([1, 2, 1.0, 3, np.int64(2), math.nan]), adversarial_values()))
def test_fuzz_pipeline(sample, k):
    with np.errstate(all="ignore"):
        survives(_preprocessing, sample)
        survives(tarnel, sample, k)
        survives(tarnel, k=k, sample_A=sample)


@FUZZ_SETTINGS
@given(sample=st.lists(st.tuples(st.floats(-1e3, 1e3), st.floats(-1e3, 1e3)), min_size=1, max_size=8),
       k=st.sampled_from([1, 2]))
def test_fuzz_two_feature_results_are_well_formed(sample, k):
    # Finite two-feature data always reach the read-out.
    x = np.array(sample, dtype=float)
    with np.errstate(all="ignore"):
        out = tarnel(x, k)
    norm_x = _preprocessing(x)[0]
    if k == 2:
        np.testing.assert_array_equal(out, norm_x)
    else:
        assert out.shape == (len(sample), 1)
        # Each component of the direction lies in (0, 1]: |projection| <= row's absolute sum.
        assert np.all(np.abs(out[:, 0]) <= np.abs(norm_x).sum(axis=1) * (1 + 1e-12) + 1e-300)
