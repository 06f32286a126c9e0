"""Property-based fuzz test of velmora_alg.QKmeans.Selvaro: odd arguments end in
an ordinary exception or a result, never a crash or a hang."""
import contextlib
import importlib
import io

import numpy as np
from hypothesis import given
from hypothesis import strategies as st

from fuzz_support import FUZZ_SETTINGS, adversarial_values, argument_lists, odd_arrays, survives

module = importlib.import_module("velmora_alg.QKmeans.Selvaro")
Selvaro = module.Selvaro


@FUZZ_SETTINGS
@given(args=argument_lists(4))
def test_fuzz_selvaro_circuit(args):
    survives(module._SelvaroCircuit, *args)


@FUZZ_SETTINGS
@given(args=argument_lists(3))
def test_fuzz_point_centroid_distances(args):
    survives(module._point_centroid_distances, *args)


@FUZZ_SETTINGS
@given(point=st.lists(st.floats(-3, 3), min_size=2, max_size=3),
       centroids=st.lists(st.lists(st.floats(-3, 3), min_size=2, max_size=3), max_size=4),
       k=st.integers(-2, 6))
def test_fuzz_distances_are_frequencies(point, centroids, k):
    try:
        result = module._point_centroid_distances(point, centroids, k)
    except IndexError:
        assert k > len(centroids)
        return
    assert len(result) == max(k, 0)
    assert all(0 <= d <= 1 and (d * 1024) == int(d * 1024) for d in result)


@FUZZ_SETTINGS
@given(args=argument_lists(2))
def test_fuzz_constructor(args):
    survives(Selvaro, *args)


# The number of clusters is kept small: numpy's draw of K x c centroids would
# otherwise allocate as much as a huge K asks for.
_SMALL_K = st.one_of(st.integers(-2, 4), adversarial_values().filter(
    lambda v: not isinstance(v, (int, np.integer)) or abs(int(v)) <= 4))
_TOL = st.one_of(st.floats(0, 2), adversarial_values())
_DATA = st.one_of(
    odd_arrays(),
    adversarial_values(),
    st.integers(1, 3).flatmap(lambda c: st.lists(st.lists(st.floats(-1.5, 1.5), min_size=c, max_size=c),
                                                 min_size=1, max_size=6)).map(np.array),
)


@FUZZ_SETTINGS
@given(k=_SMALL_K, tol=_TOL, data=_DATA)
def test_fuzz_fit(k, tol, data):
    try:
        s = Selvaro(k, tol)
    except Exception:
        return
    with contextlib.redirect_stdout(io.StringIO()):   # restart lines
        survives(s.fit, data)
