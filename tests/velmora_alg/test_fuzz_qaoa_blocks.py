"""Property-based fuzz of the QAOA building blocks: lorvath, olvenn, kettrin.

Every public callable (and the closures the factories return) is called with
adversarial arguments; it must return or raise an ordinary exception.
"""
import numpy as np
from hypothesis import given
from hypothesis import strategies as st

from fuzz_support import FUZZ_SETTINGS, adversarial_values, argument_lists, survives
from velmora_alg.QAOA import kettrin, lorvath, olvenn


@FUZZ_SETTINGS
@given(args=argument_lists(3))
def test_fuzz_iswap(args):
    survives(lorvath.iswap, *args)


@FUZZ_SETTINGS
@given(args=argument_lists(2))
def test_fuzz_parity_partition_xy_mixer(args):
    survives(lorvath.parity_partition_xy_mixer, *args)


@FUZZ_SETTINGS
@given(args=argument_lists(2))
def test_fuzz_complete_xy_mixer(args):
    survives(lorvath.complete_xy_mixer, *args)


@FUZZ_SETTINGS
@given(factory_args=argument_lists(2), call_args=argument_lists(2))
def test_fuzz_xy_mixer_and_its_closure(factory_args, call_args):
    mixer = survives(lorvath.xy_mixer, *factory_args)
    if mixer is not None:
        survives(mixer, *call_args)


@FUZZ_SETTINGS
@given(domains=adversarial_values(), mixer_type=st.sampled_from(["PXY", "CXY"]), call_args=argument_lists(2))
def test_fuzz_mixer_closure_with_valid_types(domains, mixer_type, call_args):
    survives(lorvath.xy_mixer(domains, mixer_type), *call_args)


@FUZZ_SETTINGS
@given(factory_args=argument_lists(3), qlist=adversarial_values())
def test_fuzz_init_d_state_and_its_closure(factory_args, qlist):
    init = survives(lorvath.init_d_state, *factory_args)
    if init is not None:
        survives(init, qlist)


@FUZZ_SETTINGS
@given(args=argument_lists(3))
def test_fuzz_prepare_dicke_state(args):
    survives(lorvath.prepare_dicke_state, *args)
    survives(olvenn.prepare_dicke_state, *args)


@FUZZ_SETTINGS
@given(args=argument_lists(2))
def test_fuzz_linear_w_state(args):
    survives(lorvath.linear_w_state, *args)
    survives(olvenn.linear_w_state, *args)


def _objective(x, *args):
    return float(np.sum(np.abs(np.asarray(x, dtype=float))))


@FUZZ_SETTINGS
@given(args=argument_lists(4), maxiter=st.integers(-2, 4), tol_none=st.booleans())
def test_fuzz_kettrin_minimize(args, maxiter, tol_none):
    x0, extra, tol, bounds = args
    survives(kettrin.kettrin_minimize, _objective, x0, (), None if tol_none else tol, bounds, None,
             maxiter=maxiter)
    survives(kettrin.kettrin_minimize, _objective, [0.5, 1.5], extra, None, None, None, maxiter=2)


@FUZZ_SETTINGS
@given(options=st.dictionaries(st.sampled_from(["a", "c", "A", "alpha", "gamma", "x"]), adversarial_values(),
                               max_size=3))
def test_fuzz_kettrin_options(options):
    survives(kettrin.kettrin_minimize, _objective, [0.5, 1.5], maxiter=3, **options)


@FUZZ_SETTINGS
@given(args=argument_lists(2))
def test_fuzz_check_bounds_and_jail_inside(args):
    survives(kettrin._check_bounds, *args)
    survives(kettrin._jail_inside, *args)
