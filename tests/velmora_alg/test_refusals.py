"""Calls that once returned NaN, an infinity, an empty result or a random
placeholder as if they had succeeded: each now raises, naming the problem."""
import math
import threading

import numpy as np
import pytest
import sympy as sp

import velmora3.core as core
from velmora3.core import QCircuit, X
from velmora3.hamiltonian import PauliOperator
from velmora_alg.Dorvane import int_comparator, interpolation_comparator, qft_comparator, qft_qubit_comparator, \
    qubit_comparator
from velmora_alg.Grover import GroverAdaptiveSearch
from velmora_alg.Mivesk import Mivesk_GAS_dunvel, QuadraticBinary
from velmora_alg.Ostrel import SVD
from velmora_alg.QAOA import kettrin_minimize
from velmora_alg.QAOA.qaoa import QAOA
from velmora_alg.QKmeans import Selvaro
from velmora_alg.RoVAV import Feature_Selection, KettrinOptimizer
from velmora_alg.Wendix import Quantum_SVR

NAN, INF = math.nan, math.inf
x = sp.symbols("x")


def f(p):
    return float(np.sum(np.asarray(p) ** 2))


def seeded(seed, call):
    def run():
        np.random.seed(seed)
        core.seed(seed)
        return call()
    return run


DATA = np.random.default_rng(1).uniform(-1, 1, (20, 2))

REPRODUCERS = [
    ("QAOA NaN coefficient", lambda: QAOA(PauliOperator({"Z0": NAN, "Z1": 1.0})).run(layer=1),
     ValueError, "problem's coefficients contains NaN or infinity"),
    ("QAOA overflowing coefficients", lambda: QAOA(PauliOperator({"Z0 Z1": 1e308, "Z1": 1e308})).run(layer=1),
     OverflowError, "coefficients overflows double precision"),
    ("kettrin NaN bound", lambda: kettrin_minimize(f, np.ones(2), bounds=[(NAN, 1), (0, 1)], maxiter=5),
     ValueError, "bounds contains NaN"),
    ("kettrin NaN x0", lambda: kettrin_minimize(f, [NAN, 1.0], maxiter=5), ValueError, "x0 contains NaN"),
    ("kettrin NaN option", lambda: kettrin_minimize(f, np.ones(2), maxiter=5, **{"a": NAN}),
     ValueError, "a must be finite, got nan"),
    ("traversal NaN linear", lambda: QuadraticBinary({"quadratic": None, "linear": [NAN, 1.0], "constant": 0}),
     ValueError, "linear contains NaN or infinity"),
    ("traversal infinite linear", lambda: QuadraticBinary({"quadratic": None, "linear": [INF, 1.0], "constant": 0}),
     ValueError, "linear contains NaN or infinity"),
    ("traversal -inf linear", lambda: QuadraticBinary({"quadratic": None, "linear": [-INF, 1.0], "constant": 0}),
     ValueError, "linear contains NaN or infinity"),
    ("adaptive search NaN linear",
     seeded(13, lambda: Mivesk_GAS_dunvel({"quadratic": None, "linear": [NAN, 1.0], "constant": 0}).run()),
     ValueError, "linear contains NaN"),
    ("sin(x) as a variable", lambda: QuadraticBinary(sp.sin(x)),
     ValueError, "the term sin(x) is not a polynomial in the symbols"),
    ("x**3 + sin(x)", lambda: QuadraticBinary(x ** 3 + sp.sin(x)), ValueError, "the term sin(x)"),
    ("2**x", lambda: QuadraticBinary(2 ** x + x), ValueError, "the term 2**x"),
    ("adaptive search whose oracle was never applied",
     seeded(3, lambda: GroverAdaptiveSearch(0, 2, lambda q, t: QCircuit() << X(9)).run(
         3, lambda t: 1, lambda s: float(int(s, 2)))),
     ValueError, "qubit 9"),
    ("Selvaro NaN tol", lambda: Selvaro(2, NAN).fit(DATA), ValueError, "tol must not be NaN"),
    ("Selvaro NaN row", lambda: Selvaro(2, .01).fit(np.vstack([DATA, [[NAN, 0]]])),
     ValueError, "data contains NaN or infinity"),
    ("Selvaro no rows", lambda: Selvaro(3, .01).fit(np.zeros((0, 2))), ValueError, "data must have at least one row"),
    ("KettrinOptimizer c = 0", lambda: KettrinOptimizer(f, c=0, max_iters=3).optimize(np.ones(2)),
     ValueError, "c must be positive, got 0"),
    ("KettrinOptimizer huge alpha", lambda: KettrinOptimizer(f, alpha=2**31, max_iters=1).optimize(np.ones(2)),
     OverflowError, "step gain overflows double precision"),
    ("KettrinOptimizer huge beta", lambda: KettrinOptimizer(f, beta=2**63 - 1, max_iters=1).optimize(np.ones(2)),
     OverflowError, "perturbation gain overflows double precision"),
    ("feature selection NaN linear", lambda: Feature_Selection(np.eye(2), [NAN, 1.0], 1).get_his_res([0.1]),
     ValueError, "linear contains NaN or infinity"),
    ("feature selection NaN quadratic",
     lambda: Feature_Selection(np.array([[NAN, 0], [0, 1.0]]), [1.0, 1.0], 1).get_his_res([0.1]),
     ValueError, "quadratic contains NaN or infinity"),
    ("regression NaN target", lambda: Quantum_SVR(np.random.rand(6, 2), np.array([NAN, 1, 2, 3, 4, 5.])).get_res(),
     ValueError, "y contains NaN or infinity"),
    ("singular vectors from NaN angles",
     lambda: (lambda s: s.max_eig("0", np.full(len(s.parameter), NAN), 0))(SVD(np.random.rand(2, 2), depth=2)),
     ValueError, "par contains NaN or infinity"),
    ("comparator ancillas on the register", lambda: int_comparator(5, [0, 1, 2], [2, 3, 4], "geq"),
     ValueError, "q_state and q_anc_cmp share qubit 2"),
    ("real comparator result on the register", lambda: interpolation_comparator(2.5, [0, 1, 2], [3, 4, 0]),
     ValueError, "q_state and q_anc_cmp share qubit 0"),
    ("register comparator registers overlap", lambda: qubit_comparator([0, 1], [1, 2], [3, 4]),
     ValueError, "q_state_1 and q_state_2 share qubit 1"),
    ("register comparator result in a register", lambda: qubit_comparator([0, 1], [2, 3], [4, 1]),
     ValueError, "share qubit 1"),
    ("Fourier comparator result in the register", lambda: qft_comparator(1, [0, 1], [1]),
     ValueError, "q_state and q_cmp share qubit 1"),
    ("Fourier register comparator", lambda: qft_qubit_comparator([0, 1], [2, 3], [3]),
     ValueError, "q_state_2 and q_cmp share qubit 3"),
    ("phase encoding result register on a variable",
     lambda: QuadraticBinary({"quadratic": None, "linear": [1, 2], "constant": 0}).cir([0, 1], [1, 2, 3]),
     ValueError, "q_key and q_res share qubit 1"),
]


@pytest.mark.parametrize("call, error, fragment", [r[1:] for r in REPRODUCERS], ids=[r[0] for r in REPRODUCERS])
def test_reproducer_raises(call, error, fragment):
    with pytest.raises(error) as info:
        call()
    assert fragment in str(info.value)


def test_the_comparator_is_right_on_disjoint_registers():
    # The refused call's registers, moved apart: P(x >= 5) over a uniform
    # 3-qubit register is 3/8.
    from velmora3.core import CPUQVM, H, QProg
    prog = QProg(7) << H(0) << H(1) << H(2) << int_comparator(5, [0, 1, 2], [3, 4, 5], "geq")
    qvm = CPUQVM()
    qvm.run(prog, 1)
    assert qvm.result().get_prob_list([5]) == pytest.approx([0.625, 0.375])


def test_adaptive_search_checks_its_oracle_whatever_the_seed():
    bad = lambda q, t: QCircuit() << X(9)   # noqa: E731
    for seed in range(8):
        np.random.seed(seed)
        with pytest.raises(ValueError, match="qubit 9"):
            GroverAdaptiveSearch(0, 2, bad).run(3, lambda t: 1, lambda s: float(int(s, 2)))


def test_restarts_are_reported_once_per_fit(capsys):
    with pytest.raises(ValueError, match="1000 restarts"):
        Selvaro(6, .01).fit(DATA[:4])
    assert capsys.readouterr().out == "CALCULATE ERROR!RECALCULATE! (1000 restarts)\n"


# --- the shared perturbation loop ----------------------------------------------------

def test_gains_are_float_powers_for_integer_exponents():
    # 0.1 / 2 ** 3 exactly as the float power gives it, at once.
    seen = []
    KettrinOptimizer(lambda p: seen.append(np.array(p)) or 0.0, a=0.1, c=0.1, alpha=3, beta=1,
                     max_iters=1).optimize(np.zeros(1))
    assert abs(seen[1][0]) == pytest.approx(0.1 / 2)   # ck = 0.1 / 2 ** 1


def test_step_overflow_raises_instead_of_returning_infinity():
    steep = lambda p: 1e3 * float(np.sum(np.tanh(p)))   # noqa: E731
    with pytest.raises(OverflowError, match="the iterate overflows double precision at iteration 1"):
        KettrinOptimizer(steep, a=1e306, max_iters=3).optimize(np.ones(2))
    with pytest.raises(OverflowError, match="the iterate overflows double precision"):
        kettrin_minimize(steep, np.ones(2), a=1e306, maxiter=3)


def test_objective_values_are_the_objectives_own():
    # A NaN objective is the caller's answer: the run goes on with it, as
    # the minimiser's contract says its values are used as returned.
    params, history = KettrinOptimizer(lambda p: NAN, max_iters=2).optimize(np.ones(1))
    assert len(history) == 3 and all(math.isnan(h) for h in history)


# --- feature selection's own generator -----------------------------------------------

def selection():
    rng = np.random.default_rng(7)
    q = rng.uniform(-1, 1, (4, 4))
    return Feature_Selection(q + q.T, rng.uniform(-1, 1, 4), 2)


INI = np.linspace(0.1, 0.6, 6)


def test_training_draws_the_seeded_stream_and_leaves_the_global_one_alone():
    np.random.seed(99)
    before = np.random.get_state()[1].copy()
    his, choice, dic = selection().get_his_res(INI)
    np.testing.assert_array_equal(np.random.get_state()[1], before)
    # The stream numpy.random.seed(1234) gives, through the public optimiser.
    fs = selection()
    np.random.seed(1234)
    _, expected = KettrinOptimizer(fs.cal_loss, max_iters=200).optimize(INI)
    assert his == expected


def test_threads_training_their_own_objects_get_the_loss_they_get_alone():
    alone = selection().get_his_res(INI)[0]
    results = [None] * 4

    def train(k):
        results[k] = selection().get_his_res(INI)[0]

    threads = [threading.Thread(target=train, args=(k,)) for k in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert all(r == alone for r in results)


def _layouts(values):
    """The same numbers in every array layout a caller may pass."""
    plain = np.array(values, dtype=float)
    return {
        "C order": plain,
        "strided": np.repeat(plain, 2)[::2],
        "Fortran 2-d": np.asfortranarray(np.stack([plain, plain], axis=1))[:, 0],
        "big-endian": plain.astype(">f8"),
        "float32": plain.astype(np.float32),
        "object": plain.astype(object),
    }


@pytest.mark.parametrize("layout", list(_layouts([0.0])))
@pytest.mark.parametrize("bad", [math.nan, math.inf, -math.inf])
def test_a_non_finite_start_is_refused_in_every_layout(layout, bad):
    x0 = _layouts([1.0, bad])[layout]
    with pytest.raises(ValueError, match="x0 contains NaN or infinity"):
        kettrin_minimize(f, x0, maxiter=2)


def test_a_finite_start_runs_in_every_layout():
    for layout, x0 in _layouts([0.5, 1.0]).items():
        assert np.all(np.isfinite(np.asarray(kettrin_minimize(f, x0, maxiter=2), dtype=float))), layout
