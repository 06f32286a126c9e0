"""Quantum support vector regression: the class Quantum_SVR.

See velmora_alg.Wendix.Wendix for the class and its help text. The module is
loaded on first use of Quantum_SVR rather than with this package, so that
`python -m velmora_alg.Wendix.Wendix` finds it not yet loaded and runs it as
the main program once, without the double import runpy warns about.

An extension module has no code object for runpy to run; the finder below
gives velmora_alg.Wendix.Wendix a loader whose code for the main program is
this package's __main__ (the demonstration), and that otherwise loads the
extension exactly as the loader the import system found.
"""
import importlib.util
import sys
from importlib.machinery import EXTENSION_SUFFIXES

__all__ = ["Quantum_SVR"]

_MODULE = __name__ + ".Wendix"
_MAIN_ENTRY = __name__ + ".__main__"


def __getattr__(name):
    if name == "Quantum_SVR":
        from .Wendix import Quantum_SVR

        globals()["Quantum_SVR"] = Quantum_SVR
        return Quantum_SVR
    raise AttributeError(f"module {__name__!r} has no attribute {name!r}")


def __dir__():
    return sorted(set(globals()) | set(__all__))


class _RunnableExtensionLoader:
    """The found loader of the extension, plus the code runpy runs for -m."""

    def __init__(self, loader):
        self._loader = loader

    def create_module(self, module_spec):
        return self._loader.create_module(module_spec)

    def exec_module(self, module):
        self._loader.exec_module(module)

    def is_package(self, fullname):
        return False

    def get_code(self, fullname):
        return importlib.util.find_spec(_MAIN_ENTRY).loader.get_code(_MAIN_ENTRY)

    def get_source(self, fullname):
        return None

    def __getattr__(self, name):
        if name == "_loader":   # an instance made without __init__ (copy)
            raise AttributeError(name)
        return getattr(self._loader, name)


class _RunnableExtensionFinder:
    """Answers for velmora_alg.Wendix.Wendix only, with the module description that the
    other finders give it, its extension loader wrapped."""

    @staticmethod
    def find_spec(fullname, path=None, target=None):
        if fullname != _MODULE:
            return None
        for finder in list(sys.meta_path):
            if finder is _RunnableExtensionFinder:
                continue
            find_spec = getattr(finder, "find_spec", None)
            module_spec = find_spec(fullname, path, target) if find_spec is not None else None
            if module_spec is not None:
                break
        else:
            return None
        origin = module_spec.origin or ""
        if module_spec.loader is not None and origin.endswith(tuple(EXTENSION_SUFFIXES)):
            module_spec.loader = _RunnableExtensionLoader(module_spec.loader)
        return module_spec

    @staticmethod
    def invalidate_caches():
        pass


if _RunnableExtensionFinder not in sys.meta_path:
    sys.meta_path.insert(0, _RunnableExtensionFinder)
