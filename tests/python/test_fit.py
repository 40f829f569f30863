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
    "a label NaN": (dict(data=numpy.ones(60), sessions=numpy.array([1.0] * 59 + [math.nan])),
                    ValueError, "sessions labels data item 59 with nan, which names no session"),
    "a label None": (dict(data=numpy.ones(60), sessions=[None] + ["a"] * 59), ValueError,
                     "sessions labels data item 0 with None, which names no session"),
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
    "bounds not by label": (dict(data=numpy.ones(60), bounds={1: (1, 2)}), TypeError,
                            'bounds names parameters by their labels such as "c1", not 1'),
    "free not by label": (dict(data=numpy.ones(60), free=["c1", 2]), TypeError,
                          'free takes labels such as "c1", not 2'),
    "complex times": (dict(data=numpy.ones(60) + 1j), TypeError,
                      "data takes real numbers, not complex ones"),
    "simulations beyond 64 bits": (dict(data=numpy.ones(60), simulations=2**64), ValueError,
                                   "simulations needs a whole number from 1 to 4294967296, "
                                   "not 18446744073709551616"),
    "a NUL in free": (dict(data=numpy.ones(60), free="c1\0,a0"), ValueError,
                      "free holds a NUL character, which no text of the tool takes: "
                      "'c1\\x00,a0'"),
    "a NUL in a path": (dict(data="data.csv\0.txt"), ValueError,
                        "data holds a NUL character"),
    "group with an array": (dict(data=numpy.ones(60), group="series"), ValueError,
                            "group names a column of a file or DataFrame"),
    "column with an array": (dict(data=numpy.ones(60), column="rt"), ValueError,
                             "column names a column of a file or DataFrame"),
}


@pytest.mark.parametrize("call, error, words", REFUSALS.values(), ids=REFUSALS.keys())
def test_refusals_raise_with_the_tools_words(call, error, words):
    with pytest.raises(error) as raised:
        inhibition.fit(**call)
    assert words in str(raised.value)


def test_a_missing_column_names_the_file_and_line(data_file):
    with pytest.raises(ValueError, match=r"data.csv:1: the header has no column 'rt'"):
        inhibition.fit(data_file, column="rt")


# Texts of the fixed and the free parameters that draw the window's messages:
# the command refuses them, and so does the module, as series does.
REFUSED_TEXTS = {
    "free not a number": ("abc", dict(c1="abc")),
    "free negative": ("-5", dict(c1=-5)),
    "free not a number (nan)": ("nan", dict(c1=math.nan)),
    "free infinite": ("inf", dict(c1=math.inf)),
    "fixed not a number": ("abc", dict(M="abc")),
    "start above M": ("20", dict(y0=20)),
}


@pytest.mark.parametrize("text, parameters", REFUSED_TEXTS.values(), ids=REFUSED_TEXTS.keys())
def test_refused_texts_raise_the_tools_messages(tool, data_file, text, parameters):
    (label, _), = parameters.items()
    printed = tool("fit", "--data", data_file, f"--{label}={text}")
    assert printed.returncode == 2
    with pytest.raises(ValueError) as refusal:
        inhibition.fit(data_file, **SHORT, **parameters)
    assert str(refusal.value) == printed.stderr.rstrip("\n")


@pytest.fixture(scope="module")
def frame(data_file):
    pandas = pytest.importorskip("pandas")
    # Numbers read back exactly, as the command reads them.
    return pandas.read_csv(data_file, float_precision="round_trip")


def test_a_data_frame_fits_as_its_file(tool, data_file, frame):
    check_matches_row(inhibition.fit(frame, **SHORT), tool_row(tool, data_file))


def test_a_data_frame_fits_by_the_columns_named(tool, data_file, frame):
    # Interleaved rows under other names: each session keeps its times' order.
    renamed = frame.rename(columns={"reaction_time": "rt", "series": "block"})
    renamed = renamed.iloc[numpy.arange(300).reshape(2, 150).T.ravel()]
    renamed = renamed.assign(series=0)  # not the sessions once group names another column
    result = inhibition.fit(renamed, column="rt", group="block", **SHORT)
    check_matches_row(result, tool_row(tool, data_file))


def test_a_data_frame_refuses_what_it_lacks(frame):
    with pytest.raises(ValueError, match="data has no column 'rt'; its columns are .*'series'"):
        inhibition.fit(frame, column="rt")
    with pytest.raises(ValueError, match="a DataFrame's rows are grouped by the column that "
                                         "group names"):
        inhibition.fit(frame, sessions=frame["series"])
    missing = frame.assign(series=frame["series"].where(frame.index != 7))
    with pytest.raises(ValueError, match="the column 'series' labels data item 7 with nan, "
                                         "which names no session"):
        inhibition.fit(missing)
