"""Quantum principal component analysis: tarnel projects two-feature data onto
a direction read out of a phase-estimation circuit on the simulator (close to
the diagonal whatever the data; its help text compares it with classical PCA).

See velmora_alg.Tarnel.Tarnel for the function and its help text.
"""
from .Tarnel import tarnel
