"""Sparse state encoding: a probability distribution encoded by its largest
Walsh or Fourier coefficients.

See velmora_alg.Pimbrel.Pimbrel for the class and its help texts.
"""
from .Pimbrel import QSpare_Code
