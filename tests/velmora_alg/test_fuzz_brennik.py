"""Fuzz: feature selection, its optimiser and its plots survive adversarial arguments."""
import matplotlib
import numpy as np
from hypothesis import given, settings
from hypothesis import strategies as st

from fuzz_support import FUZZ_SETTINGS, adversarial_values, argument_lists, survives

matplotlib.use("Agg")  # plt.show() then returns at once

from velmora_alg.RoVAV import Feature_Selection, KettrinOptimizer, control, plot_bar, plot_loss  # noqa: E402


def small_selection():
    return Feature_Selection(np.eye(3), [1.0, -1.0, 0.5], 1)


@FUZZ_SETTINGS
@given(args=argument_lists(3))
def test_fuzz_control_and_constructor(args):
    survives(control, *args)
    survives(Feature_Selection, *args)


@FUZZ_SETTINGS
@given(args=argument_lists(2), para=adversarial_values(), dit=adversarial_values())
def test_fuzz_selection_methods(args, para, dit):
    fs = small_selection()
    survives(fs.Circuit, *args)
    survives(fs.get_theory, para)
    survives(fs.cal_loss, para)
    survives(fs.select_key, dit)


@FUZZ_SETTINGS
@given(args=argument_lists(3))
def test_fuzz_selection_with_adversarial_problem(args):
    try:
        fs = Feature_Selection(*args)
    except Exception:
        return
    survives(fs.cal_loss, [0.1] * 6)
    survives(fs.get_theory, [0.1] * 6)


@FUZZ_SETTINGS
@given(initial=adversarial_values(), max_iters=st.one_of(st.integers(-2, 3), adversarial_values()))
def test_fuzz_optimizer(initial, max_iters):
    if isinstance(max_iters, int) and max_iters > 3:
        max_iters = 3
    objective = lambda p: float(np.sum(np.abs(np.asarray(p, dtype=float))))  # noqa: E731
    optimizer = survives(KettrinOptimizer, objective, max_iters=max_iters)
    survives(optimizer.optimize, initial)


@FUZZ_SETTINGS
@given(value=adversarial_values())
def test_fuzz_plots(value):
    if isinstance(value, range):
        value = value[:1000]   # matplotlib would really draw a billion points
    survives(plot_bar, value)
    survives(plot_loss, value)


@settings(FUZZ_SETTINGS, max_examples=10)
@given(ini_para=adversarial_values())
def test_fuzz_training_run(ini_para):
    survives(small_selection().get_his_res, ini_para)
