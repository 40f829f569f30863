"""inhibition.sweep, replay and summarize against the tool's commands of the
same names."""

import numpy
import pytest

import inhibition
from conftest import csv_text, field_text, number_text, tool_arguments

GRIDS = {
    "lists and a range": dict(series=2, reactions=20, seed=7, c1=[0.1, 0.25], M="8:10:1"),
    "failing points": dict(series=1, reactions=10, seed=2, A=[0, 5], c0="0.5,abc"),
    "comma": dict(series=1, reactions=10, seed=9, decimal_separator=",", c1="0,1;0,2", c0=0.5,
                  A=[4.5, 6]),
}


def tool_grid_arguments(call):
    arguments = []
    separator = call.get("decimal_separator", ".")
    for name, value in call.items():
        if name in ("series", "reactions", "seed", "decimal_separator"):
            arguments += ["--" + name.replace("_", "-"), value]
        elif isinstance(value, list):
            texts = (v if isinstance(v, str) else number_text(v).replace(".", separator)
                     for v in value)
            arguments += ["--" + name, (";" if separator == "," else ",").join(texts)]
        else:
            arguments += tool_arguments({name: value}, separator)
    return arguments


@pytest.mark.parametrize("call", GRIDS.values(), ids=GRIDS.keys())
def test_sweep_rows_are_the_tools(tool, call):
    printed = tool("sweep", *tool_grid_arguments(call))
    assert csv_text(inhibition.sweep(**call)) == printed.stdout


def test_sweep_statuses_and_types():
    rows = inhibition.sweep(reactions=5, seed=1, A=[0, 5])
    assert list(rows["status"]) == ["A less then or equal to 0", "ok"]
    assert rows["point"].dtype == numpy.int64 and rows["c1_value"].dtype == numpy.float64
    assert rows["A"].dtype == object and list(rows["A"]) == ["0", "5"]
    assert rows["count"][0] == 0 and numpy.isnan(rows["mean"][0])


@pytest.mark.parametrize("grid,message", [
    (dict(c1="0.1:0.3:0"), "--c1: the range '0.1:0.3:0' has a step of 0"),
    (dict(c1=[]), "at least one value"),
    (dict(c1=["0.1", "0.2\0"]), r"c1 holds a NUL character, which no text of the tool takes: "
                                r"'0.1,0.2\\x00'"),
])
def test_sweep_refuses_bad_grids(grid, message):
    with pytest.raises(ValueError, match=message):
        inhibition.sweep(**grid)


DRAWS = [0.5, 0.3, 0.2, 0.9, 0.1, 0.6, 0.7, 0.2, 0.4, 0.4] * 6


def replay_text(result):
    """The replay as the tool prints it."""
    text = "".join(line + "\n" for line in result.trace) + "\nx,y\n"
    text += "".join(f"{number_text(x)},{number_text(y)}\n" for x, y in zip(result.x, result.y))
    if not numpy.isnan(result.reaction_time):
        text += (f"\nreaction_time,{number_text(result.reaction_time)}\n"
                 f"completion_level,{number_text(result.completion_level)}\n")
    return text


def draws_text(draws):
    return "".join(repr(draw) + "\n" for draw in draws)


@pytest.mark.parametrize("call", [
    dict(),
    dict(start=-3.5, c1=0.3, c0="0,5", decimal_separator=",", M="12,5"),
], ids=["from y0", "from a start level"])
def test_replay_is_the_tools(tool, call):
    options = {k: v for k, v in call.items() if k in ("start", "decimal_separator")}
    arguments = [a for name, value in options.items()
                 for a in ("--" + name.replace("_", "-"), value)]
    parameters = {k: v for k, v in call.items() if k not in options}
    separator = call.get("decimal_separator", ".")
    printed = tool("replay", "--draws", "-", *arguments, *tool_arguments(parameters, separator),
                   draws=draws_text(DRAWS))
    assert printed.returncode == 0
    result = inhibition.replay(numpy.array(DRAWS), **call)
    assert replay_text(result) == printed.stdout
    assert result.x.dtype == numpy.float64 and len(result.x) == len(result.y) > 0
    unused = printed.stderr.split(": ")[-1].strip() if printed.stderr else "0"
    assert result.unused_draws == int(unused)


def test_draws_that_run_out_raise_with_the_trace_before(tool):
    printed = tool("replay", "--draws", "-", draws=draws_text(DRAWS[:3]))
    with pytest.raises(inhibition.ReactionError) as failure:
        inhibition.replay(DRAWS[:3])
    assert str(failure.value) == printed.stderr.rstrip("\n")
    assert replay_text(failure.value.result) == printed.stdout
    assert numpy.isnan(failure.value.result.reaction_time)


@pytest.mark.parametrize("draws,message", [
    ([0.5, 1.0], r"draw 2 is not a number in \[0, 1\): 1"),
    ([float("nan")], "draw 1 is not a number"),
    ([[0.5]], "one dimension"),
])
def test_replay_refuses_bad_draws(draws, message):
    with pytest.raises(ValueError, match=message):
        inhibition.replay(draws)


def test_summarize_is_the_tools(tool, tmp_path):
    rows = tmp_path / "rows.csv"
    summary_file = tmp_path / "summary.csv"
    rows.write_text(tool("series", "--seed", 6, "--reactions", 300, "--series", 2).stdout)
    tool("summarize", rows, "--summary", summary_file)
    run = inhibition.series(seed=6, reactions=300, series=2)
    summary = inhibition.summarize(run.rows["reaction_time"], run.rows["stationary_mean"][-1])
    figures = {name: value for name, value in vars(summary).items() if name != "seed"}
    header, row = summary_file.read_text().splitlines()
    assert ",".join(figures) == header
    assert ",".join(map(field_text, figures.values())) == row
    assert summary.seed is None


def test_summarize_of_nothing_and_refusals():
    empty = inhibition.summarize([])
    assert empty.count == 0 and numpy.isnan(empty.mean) and numpy.isnan(empty.q50)
    with pytest.raises(ValueError, match="finite"):
        inhibition.summarize([1.0, float("inf")])


@pytest.mark.parametrize("call", [
    lambda: inhibition.replay([0.5 + 0.1j, 0.5]),
    lambda: inhibition.summarize(numpy.array([1, 2], dtype=complex)),
], ids=["replay", "summarize"])
def test_complex_numbers_are_refused(call):
    with pytest.raises(TypeError, match="takes real numbers, not complex ones"):
        call()
