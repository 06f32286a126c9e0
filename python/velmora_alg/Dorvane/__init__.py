"""Quantum comparators: circuits that set a result qubit when a register
compares as asked with a classical number or with a second register.

See velmora_alg.Dorvane.Dorvane for the functions and their help texts.
"""
from .Dorvane import (
    int_comparator,
    interpolation_comparator,
    qft_comparator,
    qft_qubit_comparator,
    qubit_comparator,
)
