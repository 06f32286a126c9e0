"""Adversarial arguments for the property-based fuzz tests.

Every public callable of the library is called with values drawn from
`adversarial_values()`; the properties asserted are that the call returns or
raises an ordinary exception (never a crash, a hang or a non-Exception error),
and that a call whose inputs hold no NaN or infinity never returns one (a
result that overflowed must raise instead). A fuzz test of a module looks like:

    @FUZZ_SETTINGS
    @given(args=argument_lists(3))
    def test_fuzz_my_function(args):
        survives(my_function, *args)
"""
import math
import os

import numpy as np
from hypothesis import HealthCheck, settings
from hypothesis import strategies as st

# The coverage check (test_fuzz_coverage.py) reruns the fuzz tests with a few
# examples each, recording the qualified name of every callable they call
# into the file named by VELMORA_FUZZ_RECORD.
RECORD_FILE = os.environ.get("VELMORA_FUZZ_RECORD")
_recorded = set()

# Bounded so that the whole fuzz suite stays fast, in the sanitizer build too.
FUZZ_SETTINGS = settings(
    max_examples=int(os.environ.get("VELMORA_FUZZ_EXAMPLES", "60")),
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


_WALK_LIMIT = 10_000   # values looked at in one walk: enough for every result a fuzz call makes


def _numbers(value, depth=0, seen=None):
    """The numbers inside value: itself, or those of its lists, tuples, dict
    values and numeric arrays (other objects, circuits say, hold none)."""
    seen = [0] if seen is None else seen
    if depth > 20 or seen[0] > _WALK_LIMIT:
        return
    seen[0] += 1
    if isinstance(value, (bool, np.bool_)):
        return
    if isinstance(value, (int, float, complex, np.number)):
        yield value
    elif isinstance(value, np.ndarray):
        if value.dtype.kind in "fc":
            yield from value.ravel()[:_WALK_LIMIT]
        elif value.dtype.kind == "O":
            for v in value.ravel()[:_WALK_LIMIT]:
                yield from _numbers(v, depth + 1, seen)
    elif isinstance(value, (list, tuple)):
        for v in value[:_WALK_LIMIT]:
            yield from _numbers(v, depth + 1, seen)
    elif isinstance(value, dict):
        for v in list(value.values())[:_WALK_LIMIT]:
            yield from _numbers(v, depth + 1, seen)


def holds_non_finite(value, big_ints=False):
    """Whether value holds NaN or an infinity anywhere a number can be; with
    big_ints, an int beyond the doubles counts too (as an input it overflows
    every float computation; as a result it is an exact answer)."""
    for number in _numbers(value):
        if isinstance(number, (int, np.integer)):
            if big_ints and abs(int(number)) > 2**1023:
                return True
        elif not np.isfinite(complex(number)):
            return True
    return False


def _inputs_of(fn, args, kwargs):
    """Everything a call computes from: its arguments and, for a bound
    method, the attributes of its object."""
    inputs = list(args) + list(kwargs.values())
    owner = getattr(fn, "__self__", None)
    if owner is not None and hasattr(owner, "__dict__"):
        inputs += list(vars(owner).values())
    return inputs


def _trusts_its_inputs(inputs):
    """Whether a non-finite result would be the library's own: no input holds
    NaN or an infinity, none is a liar whose float() is NaN, and none is a
    caller's callable, whose own values (an objective's, a callback's) the
    library reports as that callable returned them."""
    for value in inputs:
        if isinstance(value, Liar) or (callable(value) and not isinstance(value, type)):
            return False
        if isinstance(value, (list, tuple)) and not _trusts_its_inputs(value):
            return False
        if isinstance(value, dict) and not _trusts_its_inputs(list(value.values())):
            return False
        if holds_non_finite(value, big_ints=True):
            return False
    return True


def qualified_name(fn):
    """module.qualname of a function, class or method (a bound method by the
    class that defines it: an inherited method keeps its base's name)."""
    return f"{getattr(fn, '__module__', '?')}.{getattr(fn, '__qualname__', repr(fn))}"


def _record(fn):
    name = qualified_name(fn)
    if RECORD_FILE and name not in _recorded:
        _recorded.add(name)
        with open(RECORD_FILE, "a", encoding="utf-8") as out:
            out.write(name + "\n")


def survives(fn, *args, **kwargs):
    """Call fn and return its result (None when it raised); an ordinary
    exception is fine, anything else fails the test, and so does a result
    holding NaN or an infinity computed from inputs that hold none (such a
    result must raise, naming the cause). Pass the library's callable itself,
    not a lambda around it, so that the coverage check sees which one ran:
        obj = survives(SomeClass, *args)
        if obj is not None:
            survives(obj.method, *more)
    """
    _record(fn)
    try:
        result = fn(*args, **kwargs)
    except Exception:
        return None
    if _trusts_its_inputs(_inputs_of(fn, args, kwargs)):
        assert not holds_non_finite(result), (
            f"{getattr(fn, '__qualname__', fn)} returned a non-finite number from finite inputs: {result!r:.300}")
    return result
