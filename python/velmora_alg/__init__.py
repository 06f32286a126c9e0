"""velmora_alg: quantum algorithms for optimisation, linear algebra and machine learning.

Sub-packages: Dorvane (comparators), Mivesk (quadratic binary optimisation),
QAOA (mixers, initial states, perturbation minimiser), Tarnel (principal
component analysis), Pimbrel (sparse state encoding), QSVM (quantum kernel),
Wendix (support vector regression), QKmeans (k-means), Ostrel (singular value
decomposition), RoVAV (feature selection). The circuit toolkit is
velmora_alg.plugin.
"""

# Before any extension module loads the engine: velmora3 sets the engine's
# threading defaults.
import velmora3 as _velmora3  # noqa: F401
