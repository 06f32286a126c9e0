"""Property-based fuzz test of velmora_alg.Wendix: every public callable with
adversarial arguments returns or raises an ordinary exception."""
import matplotlib

matplotlib.use("Agg")

import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
import pytest  # noqa: E402
from hypothesis import assume, given  # noqa: E402
from hypothesis import strategies as st  # noqa: E402

from fuzz_support import FUZZ_SETTINGS, adversarial_values, argument_lists, survives  # noqa: E402
from velmora_alg.Wendix import Quantum_SVR  # noqa: E402

MODEL = Quantum_SVR(np.array([[0.0, 1.0], [1.0, 0.5], [2.0, 2.0], [3.0, -1.0]]), [0.0, 1.0, 2.0, 3.0])


def small(value, depth=0):
    """No long range anywhere: scikit-learn converts what it is given, and a
    range of millions of values takes seconds (inputs too large for memory
    are refused up front, which test_wendix_model checks)."""
    if isinstance(value, range):
        return len(value) <= 10**4
    if isinstance(value, (list, tuple)) and depth < 8:
        return all(small(v, depth + 1) for v in value)
    if isinstance(value, dict) and depth < 8:
        return all(small(v, depth + 1) for v in value.values())
    return True


@pytest.fixture(autouse=True)
def _no_windows(monkeypatch):
    monkeypatch.setattr(plt, "show", lambda *a, **k: None)
    yield
    plt.close("all")


@FUZZ_SETTINGS
@given(args=argument_lists(2))
def test_fuzz_constructor(args):
    assume(small(args))
    survives(Quantum_SVR, *args)


@FUZZ_SETTINGS
@given(args=argument_lists(2))
def test_fuzz_cir_real(args):
    survives(Quantum_SVR.cir_real, *args)


@FUZZ_SETTINGS
@given(args=argument_lists(2))
def test_fuzz_dist(args):
    survives(MODEL.dist, *args)


@FUZZ_SETTINGS
@given(args=argument_lists(2))
def test_fuzz_k_kernel(args):
    survives(MODEL.k_kernel, *args)


@FUZZ_SETTINGS
@given(args=argument_lists(3))
def test_fuzz_unbound_methods_with_any_self(args):
    survives(Quantum_SVR.dist, *args)
    survives(Quantum_SVR.k_kernel, *args)
    survives(Quantum_SVR.get_res, args[0])
    survives(Quantum_SVR.show_res, args[0])


finite_samples = st.lists(
    st.lists(st.floats(-1e6, 1e6, allow_nan=False), min_size=1, max_size=5).map(tuple), min_size=1, max_size=6
).filter(lambda rows: len({len(r) for r in rows}) == 1)


@FUZZ_SETTINGS
@given(rows=finite_samples, data=st.data())
def test_fuzz_training_and_figure(rows, data):
    """Objects built from real data, trained with real or adversarial targets."""
    y = data.draw(st.one_of(
        st.lists(st.floats(allow_nan=True, allow_infinity=True), min_size=len(rows), max_size=len(rows)),
        adversarial_values()))
    assume(small(y))
    try:
        m = Quantum_SVR(np.array(rows), y)
    except Exception:
        return
    survives(m.get_res)
    survives(m.show_res)


@FUZZ_SETTINGS
@given(x=adversarial_values(), y=adversarial_values())
def test_fuzz_methods_on_replaced_attributes(x, y):
    assume(small([x, y]))
    m = Quantum_SVR(np.array([[0.0, 1.0], [1.0, 0.5], [2.0, 2.0]]), [0.0, 1.0, 2.0])
    m.x, m.y = x, y
    survives(m.get_res)
    survives(m.show_res)
