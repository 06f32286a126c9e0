"""Quantum feature selection.

See velmora_alg.RoVAV.brennik for Feature_Selection, KettrinOptimizer,
control, plot_bar and plot_loss, and their help texts.
"""
from .brennik import Feature_Selection, KettrinOptimizer, control, plot_bar, plot_loss
