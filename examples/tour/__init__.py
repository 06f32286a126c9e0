"""The steps of the demonstration, one module each, in the order they run."""
from . import (classification, comparators, feature_selection, kmeans, pca, qaoa_blocks, quadratic, regression,
               sparse_encoding, svd)

STEPS = [
    ("Comparators (velmora_alg.Dorvane)", comparators.run),
    ("Quadratic binary optimisation (velmora_alg.Mivesk)", quadratic.run),
    ("Dicke and W states, perturbation minimiser (velmora_alg.QAOA)", qaoa_blocks.run),
    ("Quantum principal component analysis (velmora_alg.Tarnel)", pca.run),
    ("Sparse state encoding (velmora_alg.Pimbrel)", sparse_encoding.run),
    ("Quantum kernel in scikit-learn's SVC (velmora_alg.QSVM)", classification.run),
    ("Quantum support vector regression (velmora_alg.Wendix)", regression.run),
    ("Quantum k-means (velmora_alg.QKmeans)", kmeans.run),
    ("Singular value decomposition (velmora_alg.Ostrel)", svd.run),
    ("Feature selection (velmora_alg.RoVAV)", feature_selection.run),
]
