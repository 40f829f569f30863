"""inhibition.fit against inhibition-sim fit: the same estimate from arrays or
files, and the command's refusals as exceptions."""

import csv
import io
import math

import numpy
import pytest

import inhibition

# A short fit of two parameters: a few seconds.
SHORT = dict(free="a0,c0", bounds="a0=0.3:3,c0=0.1:2", seed=5, evaluations=30,
             simulations=2000, jobs=2)


@pytest.fixture(scope="module")
def data_file(tmp_path_factory, tool):
    path = tmp_path_factory.mktemp("fit") / "data.csv"
    made = tool("series", "--seed", 3, "--series", 2, "--reactions", 150, "--output", path)
    assert made.returncode == 0, made.stderr
    return path


def tool_row(tool, data_file, *extra):
    arguments = ["fit", "--data", data_file]
    for name, value in SHORT.items():
        arguments += ["--" + name, value]
    done = tool(*arguments, *extra)
    assert done.returncode == 0, done.stderr
    return next(csv.DictReader(io.StringIO(done.stdout)))


def check_matches_row(result, row):
    for label, text in result.texts.items():
        assert text == row[label], label
    assert set(result.estimates) == {"a0", "c0"}
    for label, value in result.estimates.items():
        assert float(row[label]) == value
    assert result.objective == float(row["objective"])
    assert result.g2 == float(row["g2"])
    assert result.lag1_data == float(row["lag1_data"])
    assert result.evaluations == int(row["evaluations"])
    assert result.simulated_reactions == int(row["simulated_reactions"])
    assert result.status == row["status"]


def test_a_file_fits_as_the_command_fits_it(tool, data_file):
    result = inhibition.fit(str(data_file), **SHORT)
    check_matches_row(result, tool_row(tool, data_file))
    assert result.reactions == 300
    assert result.seed == 5
    assert result.fitted_times.dtype == numpy.float64
    assert len(result.fitted_times) == result.simulated_reactions
    assert result.standard_errors is None and result.intervals is None


def test_arrays_grouped_by_labels_fit_as_the_file(tool, data_file):
    rows = inhibition.series(series=2, reactions=150, seed=3).rows
    # Labels of any kind, interleaved: each session keeps its times' order.
    order = numpy.argsort(numpy.tile([0, 1], 150), kind="stable")
    times = numpy.empty(300)
    labels = numpy.empty(300, dtype=object)
    times[order] = rows["reaction_time"]
    labels[order] = numpy.where(rows["series"] == 1, "first", "second")
    result = inhibition.fit(times, sessions=labels, **SHORT)
    check_matches_row(result, tool_row(tool, data_file))


def test_double_precision_and_a_bootstrap(tool, data_file):
    result = inhibition.fit(data_file, precision="double", bootstrap=3,
                            **{**SHORT, "free": ["a0", "c0"],
                               "bounds": {"a0": (0.3, 3), "c0": (0.1, 2)}})
    check_matches_row(result, tool_row(tool, data_file, "--precision", "double",
                                       "--bootstrap", 3))
    assert result.bootstrap_replicates == 3
    assert set(result.standard_errors) == set(result.intervals) == {"a0", "c0"}
    for label, (low, high) in result.intervals.items():
        assert low <= high
        assert result.standard_errors[label] >= 0


REFUSALS = {
    "too few times": (dict(data=numpy.ones(49)), ValueError,
                      "data: 49 reaction times; a fit needs at least 50"),
    "not a number": (dict(data=[1.0] * 60 + [math.nan]), ValueError,
                     "data item 60 is not a finite time of at least 0: nan"),
    "negative": (dict(data=[1.0] * 60 + [-1.0]), ValueError, "data item 60"),
    "labels missing": (dict(data=numpy.ones(60), sessions=[1, 2]), ValueError,
                       "sessions needs a label for each of the 60 times, not 2"),
    "all four scaled free": (dict(data=numpy.ones(60), free="a1,a0,M,y0"), ValueError, "M"),
    "bounds of a fixed one": (dict(data=numpy.ones(60), free="a0", bounds="c1=1:2"),
                              ValueError, "c1"),
    "precision": (dict(data=numpy.ones(60), precision="single"), ValueError, "single"),
    "evaluations": (dict(data=numpy.ones(60), evaluations=1), ValueError, "evaluations"),
    "missing file": (dict(data="no/such/file.csv"), FileNotFoundError, "no/such/file.csv"),
    "parameter": (dict(data=numpy.ones(60), B=1), TypeError, "B"),
    "not times": (dict(data={"reaction_time": [1.0] * 60}), TypeError, "data takes reaction times"),
    "no data": (dict(data=None), TypeError, "data takes reaction times"),
    "labels for a file": (dict(data="data.csv", sessions=[1]), ValueError,
                          "sessions labels an array of times"),
    "bounds not a pair": (dict(data=numpy.ones(60), bounds={"c1": 2}), TypeError,
                          "bounds gives each parameter a pair of numbers (low, high), not 2"),
}


@pytest.mark.parametrize("call, error, words", REFUSALS.values(), ids=REFUSALS.keys())
def test_refusals_raise_with_the_tools_words(call, error, words):
    with pytest.raises(error) as raised:
        inhibition.fit(**call)
    assert words in str(raised.value)


def test_a_missing_column_names_the_file_and_line(data_file):
    with pytest.raises(ValueError, match=r"data.csv:1: the header has no column 'rt'"):
        inhibition.fit(data_file, column="rt")
