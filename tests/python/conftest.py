"""What the tests of the module share: the tool to compare with, and the
tool's way of writing numbers and CSV fields."""

import decimal
import math
import os
import subprocess

import numpy
import pytest


def number_text(value):
    """The tool's text of a double: the shortest digits that read back (those
    of repr), fixed or scientific, whichever is shorter, fixed on a tie."""
    if value == 0:
        return "-0" if math.copysign(1, value) < 0 else "0"
    sign = "-" if value < 0 else ""
    _, digit_tuple, exponent = decimal.Decimal(repr(abs(value))).normalize().as_tuple()
    digits = "".join(map(str, digit_tuple))
    point = len(digits) + exponent  # digits before the decimal point
    if exponent >= 0:
        fixed = digits + "0" * exponent
    elif point > 0:
        fixed = digits[:point] + "." + digits[point:]
    else:
        fixed = "0." + "0" * -point + digits
    power = point - 1
    scientific = digits[0] + ("." + digits[1:] if len(digits) > 1 else "")
    scientific += "e" + ("-" if power < 0 else "+") + f"{abs(power):02d}"
    return sign + (fixed if len(fixed) <= len(scientific) else scientific)


def field_text(value):
    """A field of the tool's CSV: whole numbers as digits, numbers by
    number_text (NaN, no figure, as an empty field), texts quoted when they
    hold a comma, a double quote or a line break."""
    if isinstance(value, str):
        if any(c in value for c in ',"\r\n'):
            return '"' + value.replace('"', '""') + '"'
        return value
    if isinstance(value, (int, numpy.integer)):
        return str(int(value))
    return "" if math.isnan(value) else number_text(float(value))


def csv_text(columns):
    """Columns of equal length, by name, as the tool writes them: the header
    and one line per row."""
    names = list(columns)
    lines = [",".join(names)]
    for row in zip(*columns.values()):
        lines.append(",".join(field_text(value) for value in row))
    return "\n".join(lines) + "\n"


@pytest.fixture(scope="session")
def tool():
    """Runs inhibition-sim with the arguments; returns the finished process."""
    path = os.environ.get("INHIBITION_SIM")
    if not path:
        pytest.fail("INHIBITION_SIM names no inhibition-sim to compare with")

    def run(*arguments, draws=None):
        return subprocess.run(
            [path, *map(str, arguments)],
            input=draws,
            capture_output=True,
            text=True,
            check=False,
        )

    return run


def tool_arguments(parameters, separator="."):
    """The tool's options for parameters given to the module: numbers as the
    module passes them on, with the decimal separator, texts as they are."""
    arguments = []
    for label, value in parameters.items():
        text = value if isinstance(value, str) else number_text(value).replace(".", separator)
        arguments += [f"--{label}", text]
    return arguments
