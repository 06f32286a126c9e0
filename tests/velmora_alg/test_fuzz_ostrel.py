"""Fuzz: the singular value decomposition survives adversarial arguments."""
import numpy as np
from hypothesis import given, settings
from hypothesis import strategies as st

from fuzz_support import FUZZ_SETTINGS, adversarial_values, argument_lists, survives
from velmora_alg.Ostrel import SVD


def small_svd():
    np.random.seed(0)
    return SVD(np.arange(1.0, 7.0).reshape(2, 3), depth=2)


@FUZZ_SETTINGS
@given(args=st.lists(adversarial_values(), max_size=2))
def test_fuzz_constructor(args):
    survives(SVD, *args)


@FUZZ_SETTINGS
@given(args=argument_lists(2))
def test_fuzz_cir(args):
    survives(small_svd().cir, *args)


@FUZZ_SETTINGS
@given(ls=adversarial_values(), return_type=adversarial_values())
def test_fuzz_loss_and_return_diag(ls, return_type):
    svd = small_svd()
    survives(svd.loss, ls, return_type)
    survives(svd.return_diag, ls)


@FUZZ_SETTINGS
@given(args=argument_lists(3))
def test_fuzz_max_eig(args):
    survives(small_svd().max_eig, *args)


@FUZZ_SETTINGS
@given(name=st.sampled_from(["q0", "q1", "iter_depth", "q_matrix", "normal_value", "parameter"]),
       value=adversarial_values())
def test_fuzz_methods_after_attributes_changed(name, value):
    svd = small_svd()
    setattr(svd, name, value)
    survives(svd.loss, np.zeros(6))
    survives(svd.max_eig, "1", np.zeros(6), 1)
    survives(svd.cir, [0, 1], np.zeros(6))


@settings(FUZZ_SETTINGS, max_examples=10)
@given(name=st.sampled_from(["parameter", "iter_depth", "q_matrix"]), value=adversarial_values())
def test_fuzz_training_after_attributes_changed(name, value):
    svd = small_svd()
    setattr(svd, name, value)
    survives(svd.Ostrel_min)
