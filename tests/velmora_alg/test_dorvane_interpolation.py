"""interpolation_comparator of velmora_alg.Dorvane: a register against a real number.

The register value x stands for a number spread evenly over [x - 0.5, x + 0.5).
With v the rounded value and r = value - v + 0.5, "g" reads 1 for x > v, with
probability 1 - r for x = v and never for x < v; "s" reads the complement.
"""
import math

import numpy as np
import pytest

from dorvane_sim import bits_of, gates, layout, marginal, prob_one, run
from velmora3.core import CNOT, H, QCircuit, RY, TOFFOLI, X
from velmora_alg.Dorvane import interpolation_comparator
from velmora_alg.Dorvane.Dorvane import _qor


def rounded(value):
    v = int(round(value + 1e-10))
    return v, max(value - v + 0.5, 0)


def expected_g(value, x):
    v, r = rounded(value)
    return 1.0 if x > v else (1 - r if x == v else 0.0)


def angle(value):
    return 2 * np.arcsin(rounded(value)[1] ** 0.5)


def values_for(n):
    """Tenths from 0 past the top of the range, with halves, integers (as
    int and float) and values a hair off a half."""
    tenths = [round(k / 10, 10) for k in range(10 * 2 ** n + 11)]
    return tenths + list(range(2 ** n + 1)) + [0.49999999996, 1.4999999999, 2 ** n - 0.5]


# --- the comparison, on every basis state -------------------------------------

@pytest.mark.parametrize("code", ["g", "s"])
@pytest.mark.parametrize("n", [1, 2, 3, 4])
@pytest.mark.parametrize("reuse", [False, True])
def test_every_value_every_register_state(n, code, reuse):
    q_state = [2 * k + 1 for k in reversed(range(n))]
    q_anc = [2 * k for k in range(n)]
    for value in values_for(n):
        c = interpolation_comparator(value, q_state, q_anc, code, reuse)
        for x in range(2 ** n):
            state = run(c, 2 * n, bits_of(x, q_state))
            assert marginal(state, q_state) == pytest.approx({x: 1.0})
            want = expected_g(value, x)
            if code == "s":
                want = 1 - want
            assert prob_one(state, q_anc[-1]) == pytest.approx(want, abs=1e-9), (value, x)
            if reuse and n > 2:
                assert marginal(state, q_anc[1:-1]) == pytest.approx({0: 1.0}), (value, x)


@pytest.mark.parametrize("value, x, g", [
    (3.3, 3, 0.2),       # the help text's example
    (3.3, 4, 1.0),
    (3.3, 2, 0.0),
    (2.3, 2, 0.2),
    (2.3, 3, 1.0),       # x = v + 1 for an even v is simply greater
    (3, 3, 0.5),
    (2.5, 3, 1.0),       # halves round up: 2.5 is the bottom of 3's interval
    (0.2, 0, 0.3),
    (7.4, 7, 0.1),
    (7.6, 7, 0.0),       # above every register value
])
def test_worked_values(value, x, g):
    q_state, q_anc = [0, 1, 2], [3, 4, 5]
    for code, want in (("g", g), ("s", 1 - g)):
        state = run(interpolation_comparator(value, q_state, q_anc, code), 6, bits_of(x, q_state))
        assert prob_one(state, 5) == pytest.approx(want)


def test_superposition_reads_the_average():
    prep = QCircuit() << H(0) << H(1) << H(2)
    state = run(prep << interpolation_comparator(3.3, [0, 1, 2], [3, 4, 5], "g", True), 6)
    assert prob_one(state, 5) == pytest.approx((4 + 0.2) / 8)
    assert prob_one(state, 4) == pytest.approx(0)


# --- gate lists -----------------------------------------------------------------

@pytest.mark.parametrize("args, expected", [
    ((3.3, [0, 1, 2], [3, 4, 5], "g", True),
     lambda t: gates(RY(3, t).control(0), CNOT(0, 3), TOFFOLI(1, 3, 4), _qor(2, 4, 5), TOFFOLI(1, 3, 4))),
    ((3.3, [0, 1, 2], [3, 4, 5], "s", True),
     lambda t: gates(RY(3, t).control(0), CNOT(0, 3), TOFFOLI(1, 3, 4), _qor(2, 4, 5), X(5), TOFFOLI(1, 3, 4))),
    ((2.3, [0, 1, 2], [3, 4, 5], "g"),
     lambda t: gates(X(0), RY(3, t).control(0), X(0), X(3), TOFFOLI(1, 3, 4), _qor(2, 4, 5))),
    ((7.4, [0, 1, 2], [3, 4, 5], "g"),
     lambda t: gates(RY(3, t).control(0), CNOT(0, 3), TOFFOLI(1, 3, 4), TOFFOLI(2, 4, 5))),
    ((0.7, [0], [1], "g", True), lambda t: gates(RY(1, t).control(0), CNOT(0, 1))),
    ((0.7, 0, 1, "s"), lambda t: gates(RY(1, t).control(0), CNOT(0, 1), X(1))),
    ((1.2, [0, 1], [2, 3], "g", True), lambda t: gates(RY(2, t).control(0), CNOT(0, 2), _qor(1, 2, 3))),
    ((2.2, (0, 1), (2, 3), "g", True), lambda t: gates(X(0), RY(2, t).control(0), X(0), X(2), TOFFOLI(1, 2, 3))),
    ((5.0, [0, 1, 2, 3], [4, 5, 6, 7], "g", True),
     lambda t: gates(RY(4, t).control(0), CNOT(0, 4), _qor(1, 4, 5), TOFFOLI(2, 5, 6), _qor(3, 6, 7),
                     TOFFOLI(2, 5, 6), _qor(1, 4, 5))),
    ((7.6, [0, 1, 2], [3, 4, 5], "g", True), lambda t: []),
    ((7.6, [0, 1, 2], [3, 4, 5], "s", True), lambda t: gates(X(5))),
])
def test_gate_lists(args, expected):
    assert layout(interpolation_comparator(*args)) == expected(angle(args[0]))


@pytest.mark.parametrize("value, v, theta", [
    (3.3, 3, 2 * np.arcsin(0.8 ** 0.5)),
    (2.5, 3, 0.0),
    (3.5, 4, 0.0),
    (3, 3, math.pi / 2),
    (2.49999999996, 3, 0.0),
    (0.7, 1, 2 * np.arcsin(0.2 ** 0.5)),
    (np.float64(1.2), 1, 2 * np.arcsin(0.7 ** 0.5)),
    (True, 1, math.pi / 2),
])
def test_rounding_and_angle(value, v, theta):
    c = interpolation_comparator(value, [0, 1, 2], [3, 4, 5])
    rotation = next(g for g in c.gates() if g.name == "RY")
    assert rotation.params == [pytest.approx(theta, abs=1e-12)]
    # v's bit 0 decides the first carry's shape: a lone controlled RY and a CNOT for 1.
    assert (c.gates()[0].name == "RY") == bool(v & 1)


def test_keywords_and_defaults():
    assert layout(interpolation_comparator(q_anc_cmp=[3, 4, 5], q_state=[0, 1, 2], value=3.3)) == \
        layout(interpolation_comparator(3.3, [0, 1, 2], [3, 4, 5], "g", False))


# --- errors ---------------------------------------------------------------------

@pytest.mark.parametrize("args, error, message", [
    ((1.0, [0], [1], "geq"), NameError, "method is not recognized"),
    ((-0.1, [0], [1], "x"), NameError, "method is not recognized"),
    ((-0.1, [0], [1]), ValueError, "Negative input"),
    ((-1, [0], [1], "s"), ValueError, "Negative input"),
    (("a", [0], [1]), TypeError, None),
    ((None, [0], [1]), TypeError, None),
    ((math.nan, [0], [1]), ValueError, "cannot convert float NaN to integer"),
    ((math.inf, [0], [1]), OverflowError, "cannot convert float infinity to integer"),
    ((1.0, [0], [], "x"), IndexError, "list index out of range"),
    ((3.3, [0, 1, 2], [3]), IndexError, "list index out of range"),
    ((0.2, [], [5]), ValueError, "q_state must not be empty"),
    ((0.2, [0, 1.5], [2, 3]), TypeError, "量子比特索引必须为整数，而非 <class 'float'>"),
    ((0.2, [0.5], [1]), TypeError, "expected a qubit index or a list of them, not float"),
    ((0.2, [0], [1.5]), TypeError, "qubit index must be an integer, not float"),
])
def test_errors(args, error, message):
    with pytest.raises(error) as info:
        interpolation_comparator(*args)
    if message is not None:
        assert str(info.value) == message


def test_empty_register_above_its_range_is_decided():
    # An empty register holds 0, which lies below 1.2.
    assert layout(interpolation_comparator(1.2, [], [5], "s")) == gates(X(5))
