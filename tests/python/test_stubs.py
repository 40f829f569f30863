"""The type stubs beside the module name what the module has, with the same
arguments."""

import ast
import dataclasses
import pathlib
import re

import inhibition

STUBS = pathlib.Path(inhibition.__file__).with_name("inhibition.pyi")


def stub_definitions():
    tree = ast.parse(STUBS.read_text())
    return {node.name: node for node in tree.body
            if isinstance(node, (ast.FunctionDef, ast.ClassDef))}


def public_names():
    return {name for name in dir(inhibition) if not name.startswith("_")}


def test_the_stubs_name_every_function_and_class_of_the_module():
    assert set(stub_definitions()) == public_names()


def test_the_stubs_give_each_function_the_modules_own_arguments():
    for name, stub in stub_definitions().items():
        if not isinstance(stub, ast.FunctionDef):
            continue
        # The module's signature line, as pybind11 writes it first in the docstring.
        signature = getattr(inhibition, name).__doc__.splitlines()[0]
        module_arguments = [a.split(":")[0].strip(" *") for a in
                            signature[signature.index("(") + 1:signature.rindex(")")].split(", ")]
        module_arguments = [a for a in module_arguments if a and a != "kwargs"]
        stub_arguments = [a.arg for a in stub.args.posonlyargs + stub.args.args
                          + stub.args.kwonlyargs]
        assert stub_arguments[:len(module_arguments)] == module_arguments, name


def signature_defaults(name):
    """The defaults of a function's arguments, as pybind11's signature line
    writes the values the module was given."""
    signature = getattr(inhibition, name).__doc__.splitlines()[0]
    defaults = {}
    for argument in signature[signature.index("(") + 1:signature.rindex(")")].split(", "):
        if " = " in argument:
            label, default = argument.split(" = ")
            defaults[label.split(":")[0].strip(" *")] = default
    return defaults


def literal(text):
    try:
        return ast.literal_eval(text)
    except ValueError:
        return text


def test_the_stubs_and_docstrings_give_the_modules_own_defaults():
    for name, stub in stub_definitions().items():
        if not isinstance(stub, ast.FunctionDef):
            continue
        module = {label: literal(default) for label, default in signature_defaults(name).items()}
        arguments = stub.args.args + stub.args.kwonlyargs
        values = stub.args.defaults + stub.args.kw_defaults
        for argument, value in zip(arguments[len(arguments) - len(values):], values):
            if value is not None and ast.unparse(value) != "...":
                assert ast.literal_eval(value) == module[argument.arg], (name, argument.arg)
        documented = re.findall(r"(?m)^(\w+) : .*, default (.+)$", getattr(inhibition, name).__doc__)
        for label, default in documented:
            assert literal(default) == module[label], (name, label)


def test_every_function_has_a_docstring():
    for name in public_names():
        assert (getattr(inhibition, name).__doc__ or "").strip(), name


def test_the_stubs_give_each_result_class_the_modules_fields():
    for name, stub in stub_definitions().items():
        cls = getattr(inhibition, name)
        if not dataclasses.is_dataclass(cls):
            continue
        stub_fields = [node.target.id for node in stub.body if isinstance(node, ast.AnnAssign)]
        assert stub_fields == [field.name for field in dataclasses.fields(cls)], name


def test_the_stubs_name_the_precisions():
    for name, stub in stub_definitions().items():
        arguments = getattr(stub, "args", None)
        for argument in arguments.kwonlyargs if arguments else []:
            if argument.arg == "precision":
                assert ast.unparse(argument.annotation).startswith(("Precision", "Literal[")), name
