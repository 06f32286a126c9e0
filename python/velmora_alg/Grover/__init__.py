"""Grover search and Grover adaptive search.

See velmora_alg.Grover.Grover for the classes and their help texts.
"""
from .Grover import Grover, GroverAdaptiveSearch
