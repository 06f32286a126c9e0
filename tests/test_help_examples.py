"""Every example in a help text runs as a doctest.

The help texts are collected from the installed packages: the module text and
every public function, class, method and property of each module of velmora3
and velmora_alg (the Grover search and the QAOA driver included), so that an
example added to any of them runs here without being listed.

An example runs as a reader would paste it after importing what the module
documents: its namespace holds the public names that the module itself
defines (and the documented object, for the few private helpers with
examples), nothing else, so every other name must be imported in the example. Examples whose
output depends on random draws must seed the generators themselves: each help
text runs twice, after seeding numpy and the framework with two different
values, and both runs must print what the text shows. Figures are drawn on
matplotlib's Agg backend and closed afterwards.
"""
import doctest
import importlib
import inspect
import pkgutil
from importlib.machinery import EXTENSION_SUFFIXES

import matplotlib

matplotlib.use("Agg")

import matplotlib.pyplot as plt
import numpy as np
import pytest

import velmora3
import velmora3.core as core
import velmora_alg

OPTIONS = doctest.ELLIPSIS | doctest.NORMALIZE_WHITESPACE
# Before the two runs of each help text; an example that does not seed what it
# prints differs between them.
OUTER_SEEDS = (1234, 98765)


def documented_modules():
    """The modules of both packages, the extension modules and the packages
    that re-export them. A package's __main__ (a demonstration) and the
    engine's shared library, which sits beside the modules, are no modules."""
    names = []
    for package in (velmora3, velmora_alg):
        names.append(package.__name__)
        for info in pkgutil.walk_packages(package.__path__, package.__name__ + "."):
            leaf = info.name.rpartition(".")[2]
            if leaf == "__main__" or leaf.startswith("lib"):
                continue
            names.append(info.name)
    return [importlib.import_module(name) for name in sorted(set(names))]


def defined_names(module):
    """The public names that the module itself defines: those a reader has
    after importing them from the module or its package. Modules it imports
    (numpy as np, say) and names it takes from other modules are left out, so
    examples import them as a reader would have to."""
    names = getattr(module, "__all__", None)
    if names is None:
        names = [name for name in vars(module) if not name.startswith("_")]
    return {name: getattr(module, name) for name in names
            if not inspect.ismodule(getattr(module, name))
            and getattr(getattr(module, name), "__module__", module.__name__) == module.__name__}


def is_documented_member(value):
    return inspect.isroutine(value) or isinstance(value, (property, staticmethod, classmethod)) \
        or inspect.ismethoddescriptor(value) or inspect.isdatadescriptor(value)


def help_texts(module):
    """(qualified name, help text, the documented object's own name and value)
    for the module and for what it defines: the functions and classes it
    names, and the methods and properties of those classes."""
    yield module.__name__, module.__doc__, None
    for name in sorted(dir(module)):
        value = getattr(module, name)
        if getattr(value, "__module__", None) != module.__name__:
            continue    # imported from elsewhere, checked where it is defined
        if not (inspect.isroutine(value) or inspect.isclass(value)):
            continue
        qualified = f"{module.__name__}.{name}"
        yield qualified, value.__doc__, (name, value)
        if inspect.isclass(value):
            for member_name, member in sorted(vars(value).items()):
                if member_name.startswith("_") and member_name != "__init__" and not (
                        member_name.startswith("__") and member_name.endswith("__")):
                    continue
                if is_documented_member(member):
                    # Through the class: a static method's own text is its function's.
                    doc = getattr(getattr(value, member_name, member), "__doc__", None)
                    yield f"{qualified}.{member_name}", doc, (name, value)


def collect_examples():
    parser = doctest.DocTestParser()
    cases = []
    for module in documented_modules():
        exported = defined_names(module)
        for qualified, doc, own in help_texts(module):
            if not isinstance(doc, str) or ">>>" not in doc:
                continue
            namespace = dict(exported)
            if own is not None:
                namespace.setdefault(*own)
            test = parser.get_doctest(doc, namespace, qualified, module.__name__, 0)
            cases.append(pytest.param(test, id=qualified))
    return cases


EXAMPLES = collect_examples()


def test_every_extension_module_has_examples():
    """The walk finds every extension module of both packages, and each of
    them documents something with a runnable example: a walk that quietly
    found nothing cannot pass for a clean run."""
    extensions = {module.__name__ for module in documented_modules()
                  if (module.__spec__.origin or "").endswith(tuple(EXTENSION_SUFFIXES))}
    assert {"velmora3.core", "velmora_alg.plugin", "velmora_alg.Grover.Grover", "velmora_alg.QAOA.qaoa"} <= extensions
    with_examples = {param.values[0].filename for param in EXAMPLES}
    assert extensions - with_examples == set()


@pytest.mark.parametrize("test", EXAMPLES)
@pytest.mark.parametrize("outer_seed", OUTER_SEEDS)
def test_help_text_example_runs_as_written(test, outer_seed):
    np.random.seed(outer_seed)
    core.seed(outer_seed)
    runner = doctest.DocTestRunner(optionflags=OPTIONS)
    output = []
    namespace = dict(test.globs)
    case = doctest.DocTest(test.examples, namespace, test.name, test.filename, test.lineno, test.docstring)
    try:
        result = runner.run(case, out=output.append, clear_globs=True)
    finally:
        plt.close("all")
    assert result.failed == 0, "".join(output)
