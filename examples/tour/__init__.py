"""The steps of the demonstration, one module each, in the order they run."""
from . import comparators, feature_selection, svd

STEPS = [
    ("Comparators (velmora_alg.Dorvane)", comparators.run),
    ("Singular value decomposition (velmora_alg.Ostrel)", svd.run),
    ("Feature selection (velmora_alg.RoVAV)", feature_selection.run),
]
