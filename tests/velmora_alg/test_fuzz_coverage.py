"""Every public callable of every algorithm module has a place in a fuzz test."""
import importlib
import inspect
import pathlib

import pytest

MODULES = [
    "velmora_alg.plugin", "velmora_alg.Dorvane.Dorvane", "velmora_alg.Mivesk.Mivesk", "velmora_alg.Grover.Grover",
    "velmora_alg.QAOA.lorvath", "velmora_alg.QAOA.olvenn", "velmora_alg.QAOA.kettrin", "velmora_alg.QAOA.qaoa",
    "velmora_alg.Tarnel.Tarnel", "velmora_alg.Pimbrel.Pimbrel", "velmora_alg.QSVM.halvix",
    "velmora_alg.Wendix.Wendix", "velmora_alg.QKmeans.Selvaro", "velmora_alg.Ostrel.Ostrel",
    "velmora_alg.RoVAV.brennik",
]

# Not fuzzed, on purpose: the regression demonstration draws a figure from
# random data and takes a namespace to run in; its own test runs it.
NOT_FUZZED = {"_demonstration"}

FUZZ_SOURCES = "\n".join(p.read_text() for p in pathlib.Path(__file__).parent.glob("test_fuzz_*.py"))


def own_callables(module_name):
    """(name, object) of the callables a module defines itself, methods of its classes included."""
    module = importlib.import_module(module_name)
    for name, value in vars(module).items():
        if name.startswith("__") or not callable(value) or getattr(value, "__module__", None) != module_name:
            continue
        yield name, value
        if inspect.isclass(value):
            for member, attribute in vars(value).items():
                if not member.startswith("_") and callable(attribute):
                    yield f"{name}.{member}", attribute


@pytest.mark.parametrize("module_name", MODULES)
def test_every_callable_appears_in_a_fuzz_test(module_name):
    missing = [name for name, _ in own_callables(module_name)
               if name not in NOT_FUZZED and name.split(".")[-1] not in FUZZ_SOURCES]
    assert not missing, f"{module_name}: not fuzzed: {missing}"
