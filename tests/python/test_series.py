"""inhibition.series against inhibition-sim series: the same rows, summary and
refusals for the same seed and parameters."""

import os
import re
import signal
import threading
import time

import numpy
import pytest

import inhibition
from conftest import csv_text, field_text, tool_arguments

# Named parameter sets: texts, numbers that need every digit, another
# decimal separator, several series on several threads.
RUNS = {
    "start texts": dict(series=1, reactions=60, seed=3),
    "texts": dict(series=2, reactions=40, seed=11, A="7.5", c1="0.25", M="12", y0="-1"),
    "numbers": dict(series=2, reactions=40, seed=5, A=0.1 + 0.2, a0=1.5e-3, c0=2 / 3, M=9),
    "comma": dict(series=1, reactions=30, seed=8, decimal_separator=",", c1="0,5", c0=0.75,
                  A=6.25),
    "threads": dict(series=7, reactions=25, seed=4294967295, jobs=3, a1=2, c1=0.05),
    "double": dict(series=9, reactions=30, seed=6, jobs=2, precision="double", c1=0.25),
}
RUN_OPTIONS = ("series", "reactions", "seed", "jobs", "decimal_separator", "max_passes",
               "precision")


def split(call):
    """The run's options and the model's parameters of a call."""
    options = {k: v for k, v in call.items() if k in RUN_OPTIONS}
    parameters = {k: v for k, v in call.items() if k not in RUN_OPTIONS}
    return options, parameters


def tool_series(tool, call, *extra):
    options, parameters = split(call)
    arguments = ["series"]
    for name, value in options.items():
        arguments += ["--" + name.replace("_", "-"), value]
    separator = options.get("decimal_separator", ".")
    return tool(*arguments, *tool_arguments(parameters, separator), *extra)


@pytest.mark.parametrize("call", RUNS.values(), ids=RUNS.keys())
def test_rows_are_the_tools_byte_for_byte(tool, call):
    result = inhibition.series(**call)
    assert csv_text(result.rows) == tool_series(tool, call).stdout


@pytest.mark.parametrize("call", RUNS.values(), ids=RUNS.keys())
def test_summary_is_the_tools(tool, call, tmp_path):
    summary_file = tmp_path / "summary.csv"
    tool_series(tool, call, "--summary", summary_file)
    summary = inhibition.series(**call).summary
    figures = {name: value for name, value in vars(summary).items() if name != "seed"}
    header, row = summary_file.read_text().splitlines()
    assert ",".join(figures) == header
    assert ",".join(map(field_text, figures.values())) == row
    assert summary.seed == call["seed"]


def test_rows_have_their_types_and_lengths():
    rows = inhibition.series(series=3, reactions=17, seed=1).rows
    assert list(rows) == ["series", "reaction", "reaction_time", "start_level",
                          "completion_level", "passes", "stationary_mean"]
    for name, values in rows.items():
        expected = numpy.int64 if name in ("series", "reaction", "passes") else numpy.float64
        assert values.dtype == expected, name
        assert values.shape == (51,), name
    assert list(rows["reaction"][:17]) == list(range(1, 18))


def test_rows_make_a_data_frame_as_they_are():
    pandas = pytest.importorskip("pandas")
    frame = pandas.DataFrame(inhibition.series(series=2, reactions=5, seed=1).rows)
    assert frame.shape == (10, 7)
    assert frame["passes"].dtype == numpy.int64


def test_without_a_seed_the_summary_tells_the_clocks():
    result = inhibition.series(reactions=3)
    assert 0 <= result.summary.seed < 86_400_000
    again = inhibition.series(reactions=3, seed=result.summary.seed)
    assert numpy.array_equal(again.rows["reaction_time"], result.rows["reaction_time"])


# Texts that draw the window's messages: the tool prints them and refuses.
REFUSED_TEXTS = {
    "A not above 0": dict(A=0),
    "not a number": dict(A="abc"),
    "separator not the one given": dict(c1="0,5"),
    "overflow": dict(M="1e400"),
}


@pytest.mark.parametrize("parameters", REFUSED_TEXTS.values(), ids=REFUSED_TEXTS.keys())
def test_refused_texts_raise_the_tools_messages(tool, parameters):
    printed = tool("series", "--seed", 1, *tool_arguments(parameters))
    assert printed.returncode == 2
    with pytest.raises(ValueError) as refusal:
        inhibition.series(seed=1, **parameters)
    assert str(refusal.value) == printed.stderr.rstrip("\n")


REFUSED_OPTIONS = {
    "no series": (dict(series=0), ValueError, "series needs a whole number from 1 to 4294967295, not 0"),
    "too many reactions": (dict(reactions=2**31), ValueError, "reactions needs a whole number"),
    "seed beyond 32 bits": (dict(seed=2**32), ValueError, "seed needs a whole number"),
    "no jobs": (dict(jobs=0), ValueError, "jobs needs a whole number from 1 to 1024"),
    "no passes": (dict(max_passes=0), ValueError, "max_passes needs a whole number"),
    "no seconds": (dict(max_seconds=0.0), ValueError, "max_seconds needs a number of seconds above 0"),
    "precision": (dict(precision="single"), ValueError, 'precision needs "extended" or "double"'),
    "seconds in double": (dict(precision="double", max_seconds=5), ValueError,
                          "max_seconds times the window's reactions, in extended precision only"),
    "separator": (dict(decimal_separator="e"), ValueError, "decimal_separator needs one character"),
    "unknown parameter": (dict(B=1), TypeError, "unexpected keyword argument 'B'"),
    "parameter of no kind": (dict(A=[5]), TypeError, "a parameter takes a number or a text"),
    "parameter true": (dict(A=True), TypeError, "not True or False"),
    "complex parameter": (dict(A=numpy.complex128(5)), TypeError,
                          "a parameter takes a number or a text, not (5+0j)"),
    "series beyond 64 bits": (dict(series=2**64), ValueError,
                              "series needs a whole number from 1 to 4294967295, "
                              "not 18446744073709551616"),
    "seed beyond 64 bits": (dict(seed=-2**64), ValueError,
                            "seed needs a whole number from 0 to 4294967295, "
                            "not -18446744073709551616"),
    "jobs beyond 64 bits": (dict(jobs=2**100), ValueError, "jobs needs a whole number"),
    "rows beyond memory": (dict(series=2**31, reactions=2**31 - 1), MemoryError,
                           "not enough memory (the reaction times alone take 8 bytes a "
                           "reaction)"),
}


@pytest.mark.parametrize("call,error,message", REFUSED_OPTIONS.values(), ids=REFUSED_OPTIONS.keys())
def test_refused_options_raise(call, error, message):
    with pytest.raises(error, match=re.escape(message)):
        inhibition.series(**call)


# Texts with control characters: the messages show them escaped, whole.
CONTROL_TEXTS = {
    "NUL": ("0.5\0x", "0.5\\x00x"),
    "escape": ("\x1b[31m", "\\x1b[31m"),
    "line break": ("1\n2", "1\\x0a2"),
}


@pytest.mark.parametrize("text, shown", CONTROL_TEXTS.values(), ids=CONTROL_TEXTS.keys())
def test_messages_show_control_characters_escaped(text, shown):
    with pytest.raises(ValueError) as refusal:
        inhibition.series(seed=1, c1=text)
    messages = str(refusal.value).split("\n")
    assert any(shown in message for message in messages)
    assert all(character >= " " for message in messages for character in message)


def test_a_reaction_error_keeps_the_rows_before_it(tool):
    call = dict(series=2, reactions=20, seed=3, jobs=2, max_passes=6)
    printed = tool_series(tool, call)
    assert printed.returncode == 1
    with pytest.raises(inhibition.ReactionError) as failure:
        inhibition.series(**call)
    assert str(failure.value) == printed.stderr.splitlines()[-1]
    assert str(failure.value).startswith("series 1, reaction 15: ")
    result = failure.value.result
    assert csv_text(result.rows) == printed.stdout
    assert result.summary.count == 14


def test_a_time_limit_ends_a_long_reaction_with_the_tools_error(tool):
    # About 5 * 10^6 passes: past the first checkpoint on any machine.
    call = dict(reactions=1, seed=1, A=10_000_000, max_seconds=1e-6)
    printed = tool("series", "--reactions", 1, "--seed", 1, "--A", "10000000",
                   "--max-seconds", "1e-06")
    with pytest.raises(inhibition.ReactionError) as failure:
        inhibition.series(**call)
    assert str(failure.value) == printed.stderr.splitlines()[-1]
    assert failure.value.result.summary.count == 0


def thread_count():
    return len(os.listdir("/proc/self/task"))


# Calls of 10^9 reactions, or of reactions of 10^8 passes: minutes of work
# on any machine.
LONG_CALLS = {
    "series": lambda: inhibition.series(series=1000, reactions=1_000_000, seed=1, jobs=2),
    "long reactions": lambda: inhibition.series(series=2, reactions=10, seed=1, jobs=2, A=1e9),
    "sweep": lambda: inhibition.sweep(series=500, reactions=1_000_000, seed=1, jobs=2,
                                      c1=[0.1, 0.2]),
}


@pytest.mark.parametrize("call", LONG_CALLS.values(), ids=LONG_CALLS.keys())
def test_an_interrupt_stops_a_long_call(call):
    threads_before = thread_count()
    timer = threading.Timer(0.5, os.kill, (os.getpid(), signal.SIGINT))
    timer.start()
    started = time.monotonic()
    with pytest.raises(KeyboardInterrupt):
        call()
    # Generous: the call itself would take far longer.
    assert time.monotonic() - started < 30
    timer.join()
    assert thread_count() == threads_before
