"""The demonstration of velmora_alg.Wendix.Wendix, run by
`python -m velmora_alg.Wendix.Wendix` (and `python -m velmora_alg.Wendix`):
fits 100 random two-feature samples and shows the fitted surface. The names
n_samples, n_features, X and y are left in the main program's namespace."""
from velmora_alg.Wendix.Wendix import _demonstration

_demonstration(globals())
