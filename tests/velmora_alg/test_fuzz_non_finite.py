"""Fuzz table: NaN, infinities and overflowing values in every module's
numeric parameters are refused with an exception, never computed with.

Each row puts one bad value into one numeric parameter of a call that
succeeds with ordinary values; the call must raise ValueError or
OverflowError (or the error a module prescribes for that input). Where a
module defines what an infinity means (a comparison bound above every
register value, an open side of a box, a tolerance that stops at once), the
row lists NaN alone.
"""
import math

import numpy as np
import pytest
import sympy as sp

import velmora3.core as core
from velmora3.core import CZ, QCircuit
from velmora3.hamiltonian import PauliOperator
from velmora_alg import plugin
from velmora_alg.Dorvane import int_comparator, interpolation_comparator, qft_comparator
from velmora_alg.Grover import GroverAdaptiveSearch
from velmora_alg.Mivesk import Mivesk_GAS_dunvel, Mivesk_QAOA, QuadraticBinary
from velmora_alg.Ostrel import SVD
from velmora_alg.Pimbrel import QSpare_Code
from velmora_alg.QAOA import kettrin_minimize, lorvath
from velmora_alg.QAOA.qaoa import QAOA
from velmora_alg.QKmeans import Selvaro
from velmora_alg.QSVM import QuantumKernel_tessik
from velmora_alg.RoVAV import Feature_Selection, KettrinOptimizer, control
from velmora_alg.Tarnel import tarnel
from velmora_alg.Wendix import Quantum_SVR

NAN, INF = math.nan, math.inf
NON_FINITE = [NAN, INF, -INF, np.float64(NAN), np.float32(INF)]
NAN_ONLY = [NAN, np.float64(NAN)]
REFUSED = (ValueError, OverflowError)


def square(x):
    return float(np.sum(np.asarray(x, dtype=float) ** 2))


def bounded(x):
    """An objective whose values stay finite whatever the point."""
    return 1e3 * float(np.sum(np.tanh(np.asarray(x, dtype=float))))


def qb(linear=(1.0, -1.0), quadratic=None, constant=0.0):
    return {"quadratic": quadratic, "linear": list(linear), "constant": constant}


def gas_oracle(qubits, threshold):
    return QCircuit() << CZ(qubits[0], qubits[1])


def svd():
    np.random.seed(0)
    return SVD(np.array([[1.0, 2.0], [3.0, 4.0]]), depth=2)


DATA = np.random.default_rng(1).uniform(-1, 1, (8, 2))

# (label, values, call): call(v) puts v into one numeric parameter.
TABLE = [
    # circuit toolkit: outcome probabilities
    ("parse_quantum_result_dict", NON_FINITE, lambda v: plugin.parse_quantum_result_dict({"0": v, "1": 0.5}, [0], -1)),
    # (the list's element test is a TypeError, as its messages are prescribed)
    ("parse_quantum_result_list", NON_FINITE, lambda v: plugin.parse_quantum_result_list([v, 0.5], [0], -1),
     REFUSED + (TypeError,)),
    # comparators: an infinite value lies beyond every register value, and has an answer
    ("int_comparator value", NAN_ONLY, lambda v: int_comparator(v, [0, 1], [2, 3])),
    ("interpolation_comparator value", NON_FINITE, lambda v: interpolation_comparator(v, [0, 1], [2, 3], "g")),
    ("qft_comparator value", NAN_ONLY, lambda v: qft_comparator(v, [0, 1], [2])),
    # quadratic model and its solvers
    ("QuadraticBinary linear", NON_FINITE, lambda v: QuadraticBinary(qb(linear=(v, 1.0)))),
    ("QuadraticBinary quadratic", NON_FINITE, lambda v: QuadraticBinary(qb(quadratic=[[0, v], [0, 0]]))),
    ("QuadraticBinary constant", [INF, -INF], lambda v: QuadraticBinary(qb(constant=v))),
    ("QuadraticBinary expression", [sp.Float("1e400"), sp.Float("-1e400")], lambda v: QuadraticBinary(v * sp.Symbol("x"))),
    ("function_value var_array", NON_FINITE, lambda v: QuadraticBinary(qb()).function_value([v, 0])),
    ("Mivesk_GAS_dunvel linear", NON_FINITE, lambda v: Mivesk_GAS_dunvel(qb(linear=(v, 1.0))).run()),
    ("Mivesk_QAOA linear", NON_FINITE, lambda v: Mivesk_QAOA(qb(linear=(v, 1.0))).run(layer=1)),
    ("miveskbytraversal overflow", [-1e308], lambda v: QuadraticBinary(qb(linear=(v, v))).miveskbytraversal()),
    # Grover adaptive search
    ("GroverAdaptiveSearch init_value", NON_FINITE,
     lambda v: GroverAdaptiveSearch(v, 2, gas_oracle).run(2, lambda t: 1, lambda s: float(int(s, 2)))),
    ("GroverAdaptiveSearch value_function", NON_FINITE,
     lambda v: GroverAdaptiveSearch(0, 2, gas_oracle).run(2, lambda t: 1, lambda s: v)),
    # QAOA driver
    ("QAOA coefficient", NON_FINITE, lambda v: QAOA(PauliOperator({"Z0": v, "Z1": 1.0})).run(layer=1)),
    ("QAOA coefficient overflow", [1e308], lambda v: QAOA(PauliOperator({"Z0 Z1": v, "Z1": v})).run(layer=1)),
    ("QAOA bounds", NAN_ONLY,
     lambda v: QAOA(PauliOperator({"Z0": 1.0})).run(layer=1, optimizer_option={"bounds": [(v, 1), (0, 1)]})),
    # mixers
    ("iswap angle", NON_FINITE, lambda v: lorvath.iswap(0, 1, v)),
    ("parity_partition_xy_mixer beta", NON_FINITE, lambda v: lorvath.parity_partition_xy_mixer([0, 1, 2], v)),
    ("complete_xy_mixer angle", NON_FINITE, lambda v: lorvath.complete_xy_mixer([0, 1, 2], v)),
    ("complete_xy_mixer overflow", [1e308], lambda v: lorvath.complete_xy_mixer([0, 1], v)),
    # perturbation minimiser
    ("kettrin_minimize x0", NON_FINITE, lambda v: kettrin_minimize(square, [v, 1.0], maxiter=3)),
    ("kettrin_minimize bounds", NAN_ONLY, lambda v: kettrin_minimize(square, [1.0, 1.0], bounds=[(v, 1), (0, 1)], maxiter=3)),
    ("kettrin_minimize tol", NON_FINITE, lambda v: kettrin_minimize(square, [1.0], tol=v, maxiter=3)),
    ("kettrin_minimize maxiter", [NAN, INF], lambda v: kettrin_minimize(square, [1.0], maxiter=v)),
    *[(f"kettrin_minimize {name}", NON_FINITE, lambda v, name=name: kettrin_minimize(square, [1.0], maxiter=3, **{name: v}))
      for name in ("a", "c", "alpha", "gamma", "A")],
    ("kettrin_minimize step overflow", [1e306], lambda v: kettrin_minimize(bounded, [1.0], a=v, maxiter=3)),
    ("kettrin_minimize gain overflow", [2.0**70], lambda v: kettrin_minimize(square, [1.0], A=v, alpha=v, maxiter=1)),
    # principal component analysis
    ("tarnel sample_A", NON_FINITE, lambda v: tarnel(np.array([[v, 2.0], [-2, -1], [-1, -2], [1, 3]]), 1)),
    ("tarnel scatter overflow", [1e200], lambda v: tarnel(np.array([[v, 2.0], [-2, -1], [-1, -2], [1, 3]]), 1)),
    # sparse encoding
    # (a list that does not sum to 1 raises the prescribed Warning)
    ("QSpare_Code prob_list", NON_FINITE, lambda v: QSpare_Code([v, 0.25, 0.25, 0.25]).Quantum_Res(), REFUSED + (Warning,)),
    # quantum kernel
    ("QuantumKernel_tessik X", NON_FINITE, lambda v: QuantumKernel_tessik(n_qbits=2).evaluate(np.array([[v, 0.1], [0.2, 0.3]]))),
    # regression
    ("Quantum_SVR x", NON_FINITE, lambda v: Quantum_SVR(np.vstack([DATA[:5], [[v, 0.0]]]), np.arange(6.0)).get_res()),
    ("Quantum_SVR y", NON_FINITE, lambda v: Quantum_SVR(DATA[:6], np.array([v, 1, 2, 3, 4, 5.0])).get_res()),
    ("Quantum_SVR cir_real cs", NON_FINITE, lambda v: Quantum_SVR(DATA[:6], np.arange(6.0)).cir_real([0, 1], [v, 0.1])),
    # k-means
    ("Selvaro K", NON_FINITE, lambda v: Selvaro(v, 0.01)),
    ("Selvaro tol", NAN_ONLY, lambda v: Selvaro(2, v).fit(DATA)),
    ("Selvaro data", NON_FINITE, lambda v: Selvaro(2, 0.01).fit(np.vstack([DATA, [[v, 0.0]]]))),
    ("Selvaro data overflow", [1e308], lambda v: Selvaro(2, 0.01).fit(np.vstack([DATA, [[v, 0.0], [-v, 0.0]]]))),
    # singular value decomposition
    ("SVD matrix", NON_FINITE, lambda v: SVD(np.array([[v, 2.0], [3.0, 4.0]]), depth=2)),
    ("SVD norm overflow", [1e200], lambda v: SVD(np.array([[v, v], [v, 4.0]]), depth=2)),
    ("SVD loss ls", NON_FINITE, lambda v: (lambda s: s.loss(np.full(len(s.parameter), v)))(svd())),
    ("SVD max_eig par", NON_FINITE, lambda v: (lambda s: s.max_eig("0", np.full(len(s.parameter), v), 0))(svd())),
    ("SVD cir para", NON_FINITE, lambda v: svd().cir([0], [v, v])),
    # feature selection
    ("control theta", NON_FINITE, lambda v: control(0, 1, v)),
    ("Feature_Selection linear", NON_FINITE, lambda v: Feature_Selection(np.eye(2), [v, 1.0], 1).cal_loss([0.1])),
    ("Feature_Selection quadratic", NON_FINITE,
     lambda v: Feature_Selection(np.array([[v, 0], [0, 1.0]]), [1.0, 1.0], 1).cal_loss([0.1])),
    ("Feature_Selection loss overflow", [1e308],
     lambda v: Feature_Selection(np.array([[v, v], [v, v]]), [1.0, 1.0], 1).cal_loss([0.7])),
    ("Feature_Selection para", NON_FINITE, lambda v: Feature_Selection(np.eye(2), [1.0, 1.0], 1).get_theory([v])),
    ("Feature_Selection ini_para", NON_FINITE, lambda v: Feature_Selection(np.eye(2), [1.0, 1.0], 1).get_his_res([v])),
    *[(f"KettrinOptimizer {name}", NON_FINITE,
       lambda v, name=name: KettrinOptimizer(square, max_iters=2, **{name: v}).optimize(np.ones(2)))
      for name in ("a", "c", "alpha", "beta")],
    ("KettrinOptimizer initial_params", NON_FINITE, lambda v: KettrinOptimizer(square, max_iters=2).optimize([v, 1.0])),
    ("KettrinOptimizer step overflow", [1e306], lambda v: KettrinOptimizer(bounded, a=v, max_iters=3).optimize(np.ones(2))),
    ("KettrinOptimizer gain overflow", [2**31, 2**63 - 1],
     lambda v: KettrinOptimizer(square, alpha=v, max_iters=1).optimize(np.ones(2))),
]

CASES = [pytest.param(row[2], value, row[3] if len(row) > 3 else REFUSED, id=f"{row[0]}-{value!r}")
         for row in TABLE for value in row[1]]


@pytest.mark.parametrize("call, value, errors", CASES)
def test_non_finite_and_overflowing_values_are_refused(call, value, errors):
    np.random.seed(5)
    core.seed(5)
    with pytest.raises(errors):
        call(value)


@pytest.mark.parametrize("label, call", [row[::2] for row in TABLE], ids=[row[0] for row in TABLE])
def test_each_row_succeeds_with_an_ordinary_value(label, call):
    """The rows test the value, not a call that fails anyway."""
    ordinary = {"parse_quantum_result_dict": 0.5, "parse_quantum_result_list": 0.5, "int_comparator value": 1,
                "qft_comparator value": 1, "QuadraticBinary expression": sp.Float(2.0), "kettrin_minimize maxiter": 2,
                "KettrinOptimizer gain overflow": 2, "kettrin_minimize gain overflow": 2.0,
                "Selvaro tol": 0.5, "Selvaro K": 2, "miveskbytraversal overflow": 1.0,
                "QAOA coefficient overflow": 1.0, "complete_xy_mixer overflow": 0.5,
                "Feature_Selection loss overflow": 1.0, "kettrin_minimize step overflow": 0.1,
                "KettrinOptimizer step overflow": 0.1, "GroverAdaptiveSearch value_function": 1.0,
                "GroverAdaptiveSearch init_value": 0, "tarnel scatter overflow": 0.5,
                "Selvaro data overflow": 0.5, "SVD norm overflow": 0.5}
    np.random.seed(5)
    core.seed(5)
    call(ordinary.get(label, 0.25))
