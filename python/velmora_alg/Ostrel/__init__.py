"""Variational singular value decomposition.

See velmora_alg.Ostrel.Ostrel for the class SVD and its help text.
"""
from .Ostrel import SVD
