"""velmora_alg.plugin as a module: its namespace, and its functions as callables
(signatures, annotations, defaults, help texts, argument binding)."""
import copy
import inspect
import math
import pickle
import pydoc
import typing

import pytest

import velmora3.core as core
from velmora_alg import plugin

OWN_NAMES = [
    "hadamard_circuit", "apply_QGate", "measure_all", "qft", "QFT",
    "bind_nonnegative_data", "parse_quantum_result_dict", "parse_quantum_result_list",
]
FRAMEWORK_NAMES = ["QCircuit", "QProg", "QGate", "H", "X", "CR", "SWAP", "measure"]
TYPING_NAMES = ["Dict", "List", "Optional", "Tuple"]
FUNCTIONS = OWN_NAMES[1:]


def star_import():
    namespace = {}
    exec("from velmora_alg.plugin import *", namespace)
    namespace.pop("__builtins__")
    return namespace


def test_star_import_yields_exactly_the_21_names():
    names = star_import()
    assert set(names) == set(OWN_NAMES + FRAMEWORK_NAMES + TYPING_NAMES + ["math"])
    assert len(names) == 21
    assert not hasattr(plugin, "__all__")


def test_imported_names_are_the_very_objects():
    names = star_import()
    for name in FRAMEWORK_NAMES:
        assert names[name] is getattr(core, name)
    for name in TYPING_NAMES:
        assert names[name] is getattr(typing, name)
    assert names["math"] is math


def test_namespace_definition_order():
    public = [n for n in vars(plugin) if not n.startswith("_")]
    assert public == ["math"] + TYPING_NAMES + FRAMEWORK_NAMES + OWN_NAMES


SIGNATURES = [
    ("apply_QGate", "(qubit_list: 'list[int]', func_obj) -> 'QCircuit'",
     {"qubit_list": "list[int]", "return": "QCircuit"}, None),
    ("measure_all", "(qubit_list: 'list[int]', cbit_list: 'list[int]') -> 'QProg'",
     {"qubit_list": "list[int]", "cbit_list": "list[int]", "return": "QProg"}, None),
    ("qft", "(qubit_list: 'list[int]') -> 'QCircuit'", {"qubit_list": "list[int]", "return": "QCircuit"}, None),
    ("QFT", "(qubit_list: 'list[int]') -> 'QCircuit'", {"qubit_list": "list[int]", "return": "QCircuit"}, None),
    ("bind_nonnegative_data", "(value: 'int', qubit_list: 'list[int]') -> 'QCircuit'",
     {"value": "int", "qubit_list": "list[int]", "return": "QCircuit"}, None),
    ("parse_quantum_result_dict",
     "(result: 'Dict[str, float]', qubit_list: 'List[int]', select_max: 'int' = -1) -> 'Dict[str, float]'",
     {"result": "Dict[str, float]", "qubit_list": "List[int]", "select_max": "int", "return": "Dict[str, float]"},
     (-1,)),
    ("parse_quantum_result_list",
     "(result: 'List[float]', qubit_list: 'List[int]', select_max: 'int' = -1) -> 'List[float]'",
     {"result": "List[float]", "qubit_list": "List[int]", "select_max": "int", "return": "List[float]"},
     (-1,)),
]


@pytest.mark.parametrize("name, signature, annotations, defaults", SIGNATURES)
def test_function_introspection(name, signature, annotations, defaults):
    f = getattr(plugin, name)
    assert str(inspect.signature(f)) == signature
    assert f.__annotations__ == annotations
    assert list(f.__annotations__) == list(annotations)
    assert f.__defaults__ == defaults
    assert f.__kwdefaults__ is None
    assert (f.__name__, f.__qualname__, f.__module__) == (name, name, "velmora_alg.plugin")
    assert inspect.isroutine(f)
    assert all(p.kind is inspect.Parameter.POSITIONAL_OR_KEYWORD for p in inspect.signature(f).parameters.values())


def test_string_annotations_resolve_in_the_module_namespace():
    assert typing.get_type_hints(plugin.QFT) == {"qubit_list": list[int], "return": core.QCircuit}
    assert typing.get_type_hints(plugin.parse_quantum_result_dict) == {
        "result": typing.Dict[str, float], "qubit_list": typing.List[int], "select_max": int,
        "return": typing.Dict[str, float]}
    assert plugin.measure_all.__globals__ is vars(plugin)


def test_select_max_default_is_the_integer_minus_one():
    for name in ("parse_quantum_result_dict", "parse_quantum_result_list"):
        default = inspect.signature(getattr(plugin, name)).parameters["select_max"].default
        assert type(default) is int and default == -1


def test_hadamard_circuit_class_introspection():
    cls = plugin.hadamard_circuit
    assert issubclass(cls, core.QCircuit)
    assert (cls.__module__, cls.__qualname__, cls.__name__) == ("velmora_alg.plugin", "hadamard_circuit",
                                                                "hadamard_circuit")
    own = set(vars(cls)) - {"__module__", "__doc__", "__annotations__"}
    assert own == {"__init__"}
    assert str(inspect.signature(cls)) == "(qubit_list: 'list[int]') -> 'None'"
    assert str(inspect.signature(cls.__init__)) == "(self, qubit_list: 'list[int]') -> 'None'"
    assert cls.__init__.__annotations__ == {"qubit_list": "list[int]", "return": "None"}
    assert cls.__init__.__qualname__ == "hadamard_circuit.__init__"


@pytest.mark.parametrize("name", OWN_NAMES)
def test_help_text_present_and_rendered(name):
    obj = getattr(plugin, name)
    assert obj.__doc__ and len(obj.__doc__.strip()) > 40
    text = pydoc.render_doc(obj, renderer=pydoc.plaintext)
    assert obj.__doc__.strip().splitlines()[-1].strip() in text
    if name != "hadamard_circuit":
        assert name + str(inspect.signature(obj)) in text


def test_hadamard_circuit_help_documents_the_constructor():
    text = pydoc.render_doc(plugin.hadamard_circuit, renderer=pydoc.plaintext)
    assert "__init__(self, qubit_list: 'list[int]') -> 'None'" in text
    assert plugin.hadamard_circuit.__init__.__doc__.splitlines()[2] in text


@pytest.mark.parametrize("name, first_line", [
    ("parse_quantum_result_dict",
     "parse_quantum_result_dict(dict result: Dict[str, float], list qubit_list: List[int], "
     "int select_max: int = -1) -> Dict[str, float]"),
    ("parse_quantum_result_list",
     "parse_quantum_result_list(list result: List[float], list qubit_list: List[int], "
     "int select_max: int = -1) -> List[float]"),
])
def test_parser_help_starts_with_the_signature_line(name, first_line):
    assert getattr(plugin, name).__doc__.splitlines()[0] == first_line


def test_functions_pickle_and_copy_by_reference():
    for name in FUNCTIONS:
        f = getattr(plugin, name)
        assert pickle.loads(pickle.dumps(f)) is f
        assert copy.deepcopy(f) is f
    assert repr(plugin.QFT).startswith("<function QFT at 0x")


# (function, positional arguments, keyword arguments, TypeError message)
BINDING_ERRORS = [
    ("apply_QGate", ([0],), {}, "apply_QGate() missing 1 required positional argument: 'func_obj'"),
    ("apply_QGate", (), {}, "apply_QGate() missing 2 required positional arguments: 'qubit_list' and 'func_obj'"),
    ("apply_QGate", ([0], core.X, 1), {}, "apply_QGate() takes 2 positional arguments but 3 were given"),
    ("apply_QGate", ([0], core.X), {"qubit_list": [1]}, "apply_QGate() got multiple values for argument 'qubit_list'"),
    ("apply_QGate", ([0],), {"func": core.X}, "apply_QGate() got an unexpected keyword argument 'func'"),
    ("qft", ([0], [1]), {}, "qft() takes 1 positional argument but 2 were given"),
    ("QFT", (), {"qubits": [0]}, "QFT() got an unexpected keyword argument 'qubits'"),
    ("measure_all", ([0],), {}, "measure_all() missing 1 required positional argument: 'cbit_list'"),
    ("bind_nonnegative_data", (), {"qubit_list": [0]},
     "bind_nonnegative_data() missing 1 required positional argument: 'value'"),
    ("parse_quantum_result_list", (), {},
     "parse_quantum_result_list() missing 2 required positional arguments: 'result' and 'qubit_list'"),
    ("parse_quantum_result_list", ([1.0], [], -1, 0), {},
     "parse_quantum_result_list() takes from 2 to 3 positional arguments but 4 were given"),
    ("parse_quantum_result_dict", ({"": 1.0}, [], -1), {"select_max": 0},
     "parse_quantum_result_dict() got multiple values for argument 'select_max'"),
    ("parse_quantum_result_dict", ({"": 1.0},), {"qubits": []},
     "parse_quantum_result_dict() got an unexpected keyword argument 'qubits'"),
    ("hadamard_circuit", (), {}, "hadamard_circuit.__init__() missing 1 required positional argument: 'qubit_list'"),
    ("hadamard_circuit", ([0], [1]), {}, "hadamard_circuit.__init__() takes 2 positional arguments but 3 were given"),
]


@pytest.mark.parametrize("name, args, kwargs, message", BINDING_ERRORS)
def test_argument_binding_errors(name, args, kwargs, message):
    with pytest.raises(TypeError) as info:
        getattr(plugin, name)(*args, **kwargs)
    assert str(info.value) == message


def test_arguments_by_keyword_in_any_order():
    c = plugin.apply_QGate(func_obj=core.X, qubit_list=[1])
    assert [(g.name, g.qubits) for g in c.gates()] == [("X", [1])]
    assert plugin.bind_nonnegative_data(qubit_list=[0, 1], value=2).gates()[0].qubits == [1]
    assert plugin.parse_quantum_result_list(select_max=1, qubit_list=[0], result=[0.25, 0.75]) == [0.75]
    assert len(plugin.hadamard_circuit(qubit_list=[0, 1])) == 2


def test_keyword_errors_come_before_the_positional_count():
    # The interpreter tests keywords before it counts positional arguments.
    with pytest.raises(TypeError, match="unexpected keyword argument 'x'"):
        plugin.qft([0], [1], x=2)


def test_function_binds_as_a_method_like_a_python_function():
    class Holder:
        build = plugin.qft

    with pytest.raises(TypeError, match=r"expected list, got Holder\)"):
        Holder().build()
