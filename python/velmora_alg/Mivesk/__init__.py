"""Quadratic binary optimisation: the problem model QuadraticBinary and its
solvers by Grover adaptive search and by QAOA.

See velmora_alg.Mivesk.Mivesk for the classes and their help texts.
"""
from .Mivesk import Mivesk_GAS_dunvel, Mivesk_QAOA, QuadraticBinary
