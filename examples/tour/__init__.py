"""The steps of the demonstration, one module each, in the order they run."""
from . import comparators, feature_selection, pca, sparse_encoding, svd

STEPS = [
    ("Comparators (velmora_alg.Dorvane)", comparators.run),
    ("Quantum principal component analysis (velmora_alg.Tarnel)", pca.run),
    ("Sparse state encoding (velmora_alg.Pimbrel)", sparse_encoding.run),
    ("Singular value decomposition (velmora_alg.Ostrel)", svd.run),
    ("Feature selection (velmora_alg.RoVAV)", feature_selection.run),
]
