"""Quantum principal component analysis: tarnel projects two-feature data onto
its principal direction, estimated by phase estimation on the simulator.

See velmora_alg.Tarnel.Tarnel for the function and its help text.
"""
from .Tarnel import tarnel
