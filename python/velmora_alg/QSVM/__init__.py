"""Quantum kernel for support vector classification.

See velmora_alg.QSVM.halvix for the class and its help text.
"""
from .halvix import QuantumKernel_tessik
