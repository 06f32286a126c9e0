"""Adversarial arguments for the property-based fuzz tests.

Every public callable of the library is called with values drawn from
`adversarial_values()`; the only property asserted is that the call returns or
raises an ordinary exception (never a crash, a hang or a non-Exception error).
A fuzz test of a module looks like:

    @FUZZ_SETTINGS
    @given(args=argument_lists(3))
    def test_fuzz_my_function(args):
        survives(my_function, *args)
"""
import math

import numpy as np
from hypothesis import HealthCheck, settings
from hypothesis import strategies as st

# Bounded so that the whole fuzz suite stays fast, in the sanitizer build too.
FUZZ_SETTINGS = settings(
    max_examples=60,
    deadline=None,
    derandomize=True,
    suppress_health_check=[HealthCheck.too_slow, HealthCheck.filter_too_much],
)


class Liar:
    """An object whose protocol methods raise or lie."""

    def __init__(self, mode):
        self.mode = mode

    def __index__(self):
        if self.mode == "index-raises":
            raise RuntimeError("__index__ raised")
        return 2**70 if self.mode == "index-huge" else 1

    def __len__(self):
        if self.mode == "len-raises":
            raise RuntimeError("__len__ raised")
        return 10**9 if self.mode == "len-lies" else 2

    def __iter__(self):
        if self.mode == "iter-raises":
            raise RuntimeError("__iter__ raised")
        return iter([0, 1, 2])

    def __getitem__(self, i):
        if self.mode == "getitem-raises":
            raise RuntimeError("__getitem__ raised")
        if isinstance(i, int) and 0 <= i < 3:
            return i
        raise IndexError(i)

    def __float__(self):
        if self.mode == "float-raises":
            raise RuntimeError("__float__ raised")
        return math.nan

    def __repr__(self):
        return f"Liar({self.mode!r})"


LIAR_MODES = ["index-raises", "index-huge", "len-raises", "len-lies", "iter-raises",
              "getitem-raises", "float-raises"]

_SCALARS = st.one_of(
    st.integers(min_value=-(2**70), max_value=2**70),
    st.sampled_from([0, 1, 2, 3, -1, 2**31, 2**63, 2**64, True, False]),
    st.floats(allow_nan=True, allow_infinity=True),
    st.sampled_from([math.nan, math.inf, -math.inf, 0.5, -0.0, 1e308, 5e-324]),
    st.complex_numbers(allow_nan=True, allow_infinity=True),
    st.sampled_from([None, "", "0", "01", "geq", "abc", b"\x00", object()]),
    st.sampled_from(LIAR_MODES).map(Liar),
)

_DTYPES = ["int8", "uint8", "int16", "int32", "int64", "uint64", ">i4", "float32", "float64",
           "complex128", "bool", "object"]


@st.composite
def odd_arrays(draw):
    """numpy arrays of odd shapes and dtypes: 0-d, empty, 2-D, strided, big-endian."""
    dtype = draw(st.sampled_from(_DTYPES))
    shape = draw(st.sampled_from([(), (0,), (1,), (3,), (2, 2), (1, 3), (4, 1, 2)]))
    size = int(np.prod(shape)) if shape else 1
    values = draw(st.lists(st.integers(-3, 7), min_size=size, max_size=size))
    arr = np.array(values).reshape(shape).astype(dtype)
    if draw(st.booleans()) and arr.ndim >= 1 and arr.shape[0] > 1:
        arr = arr[::-1]
    return arr


def adversarial_values(max_leaves=6):
    """Scalars, odd arrays, liars and small nested containers of them."""
    leaves = st.one_of(_SCALARS, odd_arrays())
    return st.recursive(
        leaves,
        lambda children: st.one_of(
            st.lists(children, max_size=4),
            st.tuples(children, children),
            st.dictionaries(st.sampled_from(["0", "1", "00", "01", "x", ""]), children, max_size=3),
            st.builds(range, st.integers(-2, 2**40), st.integers(-2, 2**40 + 6)),
        ),
        max_leaves=max_leaves,
    )


def keep_small(value, limit=10):
    """value with every plain integer from limit + 1 up to 2**31 moved above
    2**31 (into the sizes every entry point refuses), inside lists, tuples and
    dicts too. For callables where a valid size is real work (a state of n
    qubits, a list of n indices, a 2^n x 2^n matrix): the arguments stay
    adversarial, but no example spends seconds or gigabytes on a legitimate
    request, so the fuzz tests stay quick (under the sanitizer build too)."""
    if isinstance(value, (bool, np.bool_)):
        return value
    if isinstance(value, (int, np.integer)) and limit < int(value) < 2**31:
        return 2**31 + int(value)
    if isinstance(value, list):
        return [keep_small(v, limit) for v in value]
    if isinstance(value, tuple):
        return tuple(keep_small(v, limit) for v in value)
    if isinstance(value, dict):
        return {k: keep_small(v, limit) for k, v in value.items()}
    if isinstance(value, range) and len(value) > 2**16:
        return range(value.start, value.start + 2**31 * (value.step or 1), value.step)
    return value


def argument_lists(n, small_sizes=False):
    """Lists of n adversarial positional arguments; with small_sizes, passed
    through keep_small."""
    lists = st.lists(adversarial_values(), min_size=n, max_size=n)
    return lists.map(lambda args: [keep_small(a) for a in args]) if small_sizes else lists


def survives(fn, *args, **kwargs):
    """Call fn; an ordinary exception is fine, anything else fails the test."""
    try:
        fn(*args, **kwargs)
    except Exception:
        pass
