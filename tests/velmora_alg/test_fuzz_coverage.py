"""Every public callable of every algorithm module is called by a fuzz test.

The fuzz tests run again in a child process with a few examples each, and
every callable they hand to `survives` is recorded by its qualified name
(module.Class.method); each module's own public callables must all be among
them, matched exactly: a fuzzed `run` of one class does not cover another's.
"""
import importlib
import inspect
import os
import pathlib
import subprocess
import sys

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
NOT_FUZZED = {"velmora_alg.Wendix.Wendix._demonstration"}

HERE = pathlib.Path(__file__).parent


def own_callables(module_name):
    """Qualified names of the callables a module defines itself: its
    functions and classes, and the public methods its classes define."""
    module = importlib.import_module(module_name)
    for name, value in vars(module).items():
        if name.startswith("__") or not callable(value) or getattr(value, "__module__", None) != module_name:
            continue
        yield f"{module_name}.{name}"
        if inspect.isclass(value):
            for member, attribute in vars(value).items():
                if not member.startswith("_") and callable(attribute):
                    yield f"{module_name}.{name}.{member}"


@pytest.fixture(scope="module")
def exercised(tmp_path_factory):
    record = tmp_path_factory.mktemp("fuzz") / "called.txt"
    record.touch()
    fuzz_files = sorted(str(p) for p in HERE.glob("test_fuzz_*.py") if p.name != pathlib.Path(__file__).name)
    env = dict(os.environ, VELMORA_FUZZ_RECORD=str(record), VELMORA_FUZZ_EXAMPLES="5")
    # A failing fuzz test fails in its own right; here only what was called counts.
    run = subprocess.run([sys.executable, "-m", "pytest", "-q", "-p", "no:cacheprovider", *fuzz_files],
                         cwd=HERE.parent, env=env, capture_output=True, text=True)
    return set(record.read_text().split()), run.stdout[-2000:] + run.stderr[-2000:]


@pytest.mark.parametrize("module_name", MODULES)
def test_every_callable_is_called_by_a_fuzz_test(module_name, exercised):
    called, child_output = exercised
    missing = sorted(set(own_callables(module_name)) - NOT_FUZZED - called)
    assert not missing, f"{module_name}: no fuzz test calls {missing}\n(the fuzz run ended with:)\n{child_output}"

