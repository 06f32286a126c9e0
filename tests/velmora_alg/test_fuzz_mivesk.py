"""Property-based fuzz test of velmora_alg.Mivesk.Mivesk, velmora_alg.Grover
and velmora_alg.QAOA.qaoa: every public callable, called with adversarial
arguments (and on objects whose coefficients are adversarial), returns or
raises an ordinary exception."""
import numpy as np
import sympy as sp
from hypothesis import given
from hypothesis import strategies as st

from fuzz_support import FUZZ_SETTINGS, adversarial_values, argument_lists, survives
from velmora3.core import CZ, QCircuit
from velmora_alg.Grover import Grover, GroverAdaptiveSearch
from velmora_alg.Mivesk import Mivesk as mod
from velmora_alg.Mivesk import Mivesk_GAS_dunvel, Mivesk_QAOA, QuadraticBinary
from velmora_alg.QAOA.qaoa import QAOA, p_1

x0, x1 = sp.symbols("x0 x1")
SMALL = st.integers(min_value=-2, max_value=4)


def problems():
    """Dicts with adversarial parts, a few expressions, and adversarial values."""
    parts = st.fixed_dictionaries({"quadratic": adversarial_values(), "linear": adversarial_values(),
                                   "constant": adversarial_values()})
    exprs = st.sampled_from([x0 * x1 - x0, x0 ** 3 * x1, sp.Integer(2), x0 / x1, sp.sin(x0) + x1, sp.I * x0])
    return st.one_of(parts, exprs, adversarial_values())


def solver_with(cls, quadratic, linear, constant):
    """A solver whose attributes were replaced after construction."""
    obj = cls({"quadratic": None, "linear": [1, -2], "constant": 0})
    obj.quadratic, obj.linear, obj.constant = quadratic, linear, constant
    return obj


@FUZZ_SETTINGS
@given(problem=problems())
def test_fuzz_constructors(problem):
    for cls in (QuadraticBinary, Mivesk_GAS_dunvel, Mivesk_QAOA):
        survives(cls, problem)
    survives(mod._quadratic_func_to_coeff, problem)


@FUZZ_SETTINGS
@given(coefficients=argument_lists(3), args=argument_lists(2))
def test_fuzz_model_methods(coefficients, args):
    q = solver_with(Mivesk_GAS_dunvel, *coefficients)
    survives(q.query_qnumber)
    survives(q.cir, *args)
    survives(q.cir, [0, 1], [2, 3])
    survives(q.function_value, args[0])
    survives(q.function_value, [1, 0])
    survives(q.miveskbytraversal)
    survives(q._n_value_function, args[0])
    survives(q._value_function, args[0])
    survives(q._value_function, "01")
    survives(q._flip_oracle_function, args[0], args[1])
    survives(q._flip_oracle_function, [0, 1, 2, 3, 4], args[1])


@FUZZ_SETTINGS
@given(args=argument_lists(3))
def test_fuzz_module_functions(args):
    survives(mod._bit_to_list, args[0], args[1])
    survives(mod._get_index, args[0], args[1])
    survives(mod._pre_init_select, *args)


@FUZZ_SETTINGS
@given(args=argument_lists(3), continue_times=st.one_of(SMALL, adversarial_values()))
def test_fuzz_solver_runs(args, continue_times):
    g = Mivesk_GAS_dunvel({"quadratic": [[0, 1], [0, 0]], "linear": [-1, 1], "constant": 0})
    if isinstance(continue_times, int) and not isinstance(continue_times, bool) and continue_times > 6:
        continue_times = 6          # a valid run is bounded by its rounds
    survives(g.run, continue_times, args[0], args[1])
    survives(solver_with(Mivesk_GAS_dunvel, *args).run, 2)
    survives(solver_with(Mivesk_QAOA, *args).run, 1, "COBYLA", {"options": {"maxiter": 3}})
    survives(Mivesk_QAOA({"quadratic": None, "linear": [1, -1], "constant": 0}).run, *args)


@FUZZ_SETTINGS
@given(args=argument_lists(4), small=st.lists(SMALL, min_size=2, max_size=2))
def test_fuzz_grover(args, small):
    grover = survives(Grover, *args[:3])
    if grover is not None:
        survives(grover.run, args[3])
        survives(grover.circuit, args[3])
    oracle = QCircuit() << CZ(0, 1)
    survives(Grover(2, oracle, args[0]).run, small[0], shots=args[1])
    survives(Grover(2, oracle).circuit, args[0])
    survives(Grover(args[0], oracle).run, small[1], 5)

@FUZZ_SETTINGS
@given(args=argument_lists(4), small=SMALL)
def test_fuzz_adaptive_search(args, small):
    search = survives(GroverAdaptiveSearch, *args[:3])
    if search is not None:
        survives(search.run, small, args[3], args[3])
    g = Mivesk_GAS_dunvel({"quadratic": None, "linear": [1, -2], "constant": 0})
    search = GroverAdaptiveSearch(init_value=args[0], n_index=2, oracle_circuit=g._flip_oracle_function)
    survives(search.run, small, g._n_value_function, g._value_function, args[1])
    survives(search.run, small, args[2], g._value_function)
    survives(search.run, small, g._n_value_function, args[2])
    bad_oracle = GroverAdaptiveSearch(init_value=0, n_index=2, oracle_circuit=lambda q, t: args[3])
    survives(bad_oracle.run, 3, g._n_value_function, g._value_function)


@FUZZ_SETTINGS
@given(args=argument_lists(5))
def test_fuzz_qaoa(args):
    survives(p_1, args[0])
    qaoa = survives(QAOA, *args[:3])
    if qaoa is not None:
        survives(qaoa.run, 1)
    h = 1.0 * p_1(0) - 2.0 * p_1(1)
    survives(QAOA(h).run, *args)
    survives(QAOA(h).run, 1, "default", "default", "COBYLA", {"bounds": args[0], "options": {"maxiter": 3}})
    survives(QAOA(h, mixer=lambda q, b: args[1]).run, 1)
    survives(QAOA(h, init_state=lambda q: args[2]).run, 1)
