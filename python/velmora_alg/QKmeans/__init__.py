"""Quantum k-means: clustering whose distances are estimated by swap tests.

See velmora_alg.QKmeans.Selvaro for the class and its help text.
"""
from .Selvaro import Selvaro
