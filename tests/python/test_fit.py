"""inhibition.fit against inhibition-sim fit: the same row from arrays, DataFrames
or files, the same warnings, and the command's refusals as exceptions."""

import csv
import math
import warnings

import numpy
import pytest

import inhibition
from conftest import csv_text, number_text

# A short fit of two parameters: a few seconds.
SHORT = dict(free="a0,c0", bounds="a0=0.3:3,c0=0.1:2", seed=5, evaluations=30,
             simulations=2000, jobs=2, starts=2)

# The fields of the command's row after the texts and the free list, as the result names them.
ROW_FIGURES = ("objective", "g2", "dependence_term", "lag1_data", "lag1_model", "reactions",
               "simulated_reactions", "evaluations", "seed", "status", "at_bound", "k",
               "g2_aic", "g2_bic", "starts", "start_gap", "start_spread", "start_tolerance",
               "objective_jitter", "time_scale", "fitted")


@pytest.fixture(scope="module")
def data_file(tmp_path_factory, tool):
    path = tmp_path_factory.mktemp("fit") / "data.csv"
    made = tool("series", "--seed", 3, "--series", 2, "--reactions", 150, "--output", path)
    assert made.returncode == 0, made.stderr
    return path


def tool_fit(tool, data_file, *extra, short=SHORT):
    """The command's row (header and line) and what it told on standard error, a line each."""
    arguments = ["fit", "--data", data_file]
    for name, value in short.items():
        arguments += ["--" + name, value]
    done = tool(*arguments, *extra)
    assert done.returncode == 0, done.stderr
    told = [line.removeprefix("inhibition-sim: ") for line in done.stderr.splitlines()]
    return done.stdout, told


def tool_row(tool, data_file, *extra):
    return tool_fit(tool, data_file, *extra)[0]


def row_text(result):
    """The result written as the command writes its row: header and line."""
    fields = dict(result.texts)
    fields["free"] = " ".join(result.estimates)
    fields.update((name, getattr(result, name)) for name in ROW_FIGURES)
    fields["at_bound"] = " ".join(result.at_bound)
    if result.standard_errors is not None:
        for label, error in result.standard_errors.items():
            fields[label + "_se"] = error
            fields[label + "_low"], fields[label + "_high"] = result.intervals[label]
        fields["bootstrap_replicates"] = result.bootstrap_replicates
    return csv_text({name: [value] for name, value in fields.items()})


def check_matches_row(result, row):
    assert row_text(result) == row
    for label, value in result.estimates.items():
        assert number_text(value) == result.texts[label], label


def test_a_file_fits_as_the_command_fits_it(tool, data_file):
    result = inhibition.fit(str(data_file), **SHORT)
    check_matches_row(result, tool_row(tool, data_file))
    assert set(result.estimates) == {"a0", "c0"}
    assert result.reactions == 300
    assert result.seed == 5
    assert result.starts == 2 and result.k == 2 and result.fitted == "quantiles-and-dependence"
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
    with pytest.warns(inhibition.FitWarning, match="data item 2: the session labelled 'first' "
                                                   "comes again after other sessions' times"):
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


# Trials of blocks b within sessions a (b's numbers repeat in each a), every
# ninth an error: chained, not scored, without a time.
@pytest.fixture(scope="module")
def trials_file(tmp_path_factory, data_file):
    with open(data_file, newline="") as rows:
        lines = ["a,b,reaction_time,correct"]
        for i, row in enumerate(csv.DictReader(rows)):
            error = i % 9 == 4
            block = (int(row["reaction"]) - 1) // 50 + 1
            time = "" if error else row["reaction_time"]
            lines.append(f"{row['series']},{block},{time},{0 if error else 1}")
    path = tmp_path_factory.mktemp("trials") / "trials.csv"
    path.write_text("\n".join(lines) + "\n")
    return path


def trials_arrays(path):
    """The trials file as arrays: times (NaN for errors), flags and session labels."""
    with open(path, newline="") as rows:
        rows = list(csv.DictReader(rows))
    return dict(data=[float(row["reaction_time"] or "nan") for row in rows],
                scored=[row["correct"] == "1" for row in rows],
                sessions=[(row["a"], row["b"]) for row in rows])


def trials_frame(path):
    pandas = pytest.importorskip("pandas")
    return dict(data=pandas.read_csv(path, float_precision="round_trip"), group=["a", "b"],
                scored="correct")


# The trials' options, as keywords and as the command's.
CHAINED = dict(min_time=5.3, objective="quantiles", time_scale=2)
CHAINED_OPTIONS = ("--group", "a,b", "--scored", "correct", "--min-time", 5.3,
                   "--objective", "quantiles", "--time-scale", 2)

CHAINED_FORMS = {
    "file": lambda path: dict(data=path, group=["a", "b"], scored="correct"),
    "file, the command's group list": lambda path: dict(data=str(path), group="a,b",
                                                        scored="correct"),
    "DataFrame": trials_frame,
    "arrays": trials_arrays,
}


@pytest.mark.parametrize("form", CHAINED_FORMS.values(), ids=CHAINED_FORMS.keys())
def test_scored_trials_in_sessions_of_several_columns_fit_as_the_command(tool, trials_file,
                                                                         form):
    row, told = tool_fit(tool, trials_file, *CHAINED_OPTIONS)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        result = inhibition.fit(**form(trials_file), **CHAINED, **SHORT)
    check_matches_row(result, row)
    assert [str(warning.message) for warning in caught] == as_keywords(told)
    assert result.fitted == "quantiles" and result.objective == result.g2
    assert result.time_scale == 2 and result.texts["M"] == "20"  # the start text rescaled
    # All 300 trials simulated; the correct ones from 5.3 on compared.
    times = numpy.array(trials_arrays(trials_file)["data"])
    assert result.reactions == numpy.count_nonzero(times >= 5.3) < 300 - 33
    assert len(result.fitted_times) * 300 == result.reactions * result.simulated_reactions


def as_keywords(lines):
    """The command's lines in the module's words: options named as keywords."""
    return [line.replace("--bounds ", "bounds= ").replace("--min-time", "min_time=")
            for line in lines]


def test_warnings_are_the_commands_and_nothing_is_printed(tool, trials_file, capfd):
    bounds = "a0=0.3:3,c0=1:2"  # c0 made at 0.5: the estimate rests on the lower bound
    row, told = tool_fit(tool, trials_file, "--group", "b", "--scored", "correct",
                         short={**SHORT, "bounds": bounds})
    capfd.readouterr()
    with pytest.warns(inhibition.FitWarning) as caught:
        result = inhibition.fit(trials_file, group="b", scored="correct",
                                **{**SHORT, "bounds": bounds})
    assert capfd.readouterr() == ("", "")
    check_matches_row(result, row)
    assert [str(warning.message) for warning in caught] == as_keywords(told)
    assert "rows of the group '1' come again after other groups' rows" in told[0]
    assert "widen its range with bounds= c0=LOW:HIGH" in str(caught[1].message)
    assert told[1].startswith("c0 = 1 is at its lower bound 1: ")
    assert result.at_bound == ("c0",)
    assert all(warning.filename == __file__ for warning in caught)


def test_a_data_frames_recurring_groups_warn_in_its_words(trials_file):
    frame = trials_frame(trials_file)
    with pytest.warns(inhibition.FitWarning) as caught:
        inhibition.fit(**{**frame, "group": "b"}, **SHORT)
    assert str(caught[0].message).startswith(
        "data item 150: rows of the group 1 come again after other groups' rows; they are "
        "chained into one session with its earlier rows (name more columns in group, such as "
        '["session", "block"], if they are not one session)')


REFUSALS = {
    "too few times": (dict(data=numpy.ones(49)), ValueError,
                      "data: 49 reaction times; a fit needs at least 50"),
    "not a number": (dict(data=[1.0] * 60 + [math.nan]), ValueError,
                     "data item 60 is not a finite number: nan (only an unscored trial may "
                     "have none)"),
    "a scored NaN": (dict(data=[1.0] * 60 + [math.nan], scored=[0] + [1] * 60), ValueError,
                     "data item 60 is not a finite number: nan"),
    "negative": (dict(data=[1.0] * 60 + [-1.0]), ValueError, "data item 60"),
    "zero": (dict(data=[1.0] * 60 + [0.0]), ValueError,
             "data item 60 is not above 0 (no reaction is shorter than A, which is above 0): 0"),
    "one refit": (dict(data=numpy.ones(60), bootstrap=1), ValueError,
                  "bootstrap needs 0 (no bootstrap) or a whole number from 2 to 4294967295, "
                  "not 1"),
    "huge time": (dict(data=[1.0] * 60 + [1e150]), ValueError, "is above 1e60"),
    "too few scored": (dict(data=numpy.ones(60), scored=[1] * 49 + [0] * 11), ValueError,
                       "data: 49 reaction times; a fit needs at least 50"),
    "too few from min_time": (dict(data=numpy.arange(1.0, 61.0), min_time=11.5), ValueError,
                              "data: 49 reaction times; a fit needs at least 50"),
    "scored neither 1 nor 0": (dict(data=numpy.ones(60), scored=[1] * 59 + [2]), ValueError,
                               "data item 59: scored is neither 1 (scored) nor 0 (chained, not "
                               "scored): 2"),
    "scored NaN": (dict(data=numpy.ones(60), scored=[1.0] * 59 + [math.nan]), ValueError,
                   "data item 59: scored is neither 1 (scored) nor 0 (chained, not scored): nan"),
    "scored a text": (dict(data=numpy.ones(60), scored=["1"] * 60), ValueError,
                      "data item 0: scored is neither 1 (scored) nor 0 (chained, not scored): "
                      "'1'"),
    "scored flags missing": (dict(data=numpy.ones(60), scored=[True] * 3), ValueError,
                             "scored needs a flag for each of the 60 times, not 3"),
    "scored by a column of an array": (dict(data=numpy.ones(60), scored="correct"), ValueError,
                                       "scored names a column of a file or DataFrame"),
    "scored flags for a file": (dict(data="data.csv", scored=[1]), ValueError,
                                "scored flags the times of an array; the rows of files are "
                                "scored by the column that scored names"),
    "min_time": (dict(data=numpy.ones(60), min_time=0), ValueError,
                 "min_time needs a time above 0 such as 0.15, not 0"),
    "time_scale": (dict(data=numpy.ones(60), time_scale=-1), ValueError,
                   "the time scale must be a finite number above 0, not -1"),
    "starts": (dict(data=numpy.ones(60), starts=0), ValueError,
               "starts needs a whole number from 1 to 100, not 0"),
    "objective": (dict(data=numpy.ones(60), objective="g2"), ValueError,
                  "objective needs \"quantiles-and-dependence\" or \"quantiles\", not 'g2'"),
    "group not names": (dict(data="data.csv", group=["a", 1]), TypeError,
                        'group names columns by texts such as "session", not 1'),
    "group of no columns": (dict(data="data.csv", group=[]), ValueError,
                            "group needs at least one column's name"),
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
    "by with an array": (dict(data=numpy.ones(60), by="series"), ValueError,
                         "by names a column of a file or DataFrame"),
    "by not names": (dict(data="data.csv", by=["series", 1]), TypeError,
                     'by names columns by texts such as "session", not 1'),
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
    with pytest.warns(inhibition.FitWarning, match="data item 2: rows of the group 1 come again"):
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


def test_scored_columns_are_refused_in_the_commands_words(tool, trials_file, tmp_path):
    bad = tmp_path / "bad.csv"
    lines = trials_file.read_text().splitlines()
    lines[8] = lines[8].rsplit(",", 1)[0] + ",2"  # data item 7
    bad.write_text("\n".join(lines) + "\n")
    for path, scored in ((trials_file, "nope"), (bad, "correct")):
        printed = tool("fit", "--data", path, "--scored", scored)
        assert printed.returncode == 2
        with pytest.raises(ValueError) as refusal:
            inhibition.fit(path, scored=scored, **SHORT)
        assert "inhibition-sim: " + str(refusal.value) == printed.stderr.rstrip("\n")
    frame = trials_frame(bad)["data"]
    with pytest.raises(ValueError, match=r"data item 7: correct is neither 1 \(scored\) nor 0 "
                                         r"\(chained, not scored\): 2$"):
        inhibition.fit(frame, scored="correct")
    with pytest.raises(ValueError, match="data has no column 'nope'"):
        inhibition.fit(frame, scored="nope")
    with pytest.raises(ValueError, match="the column 'b' labels data item 3 with nan"):
        inhibition.fit(frame.assign(b=frame["b"].where(frame.index != 3)), group=["a", "b"])


# Two participants: p with the data's two series as sessions, q with a third.
@pytest.fixture(scope="module")
def people_file(tmp_path_factory, tool):
    rows = tmp_path_factory.mktemp("people") / "rows.csv"
    made = tool("series", "--seed", 4, "--series", 3, "--reactions", 100, "--output", rows)
    assert made.returncode == 0, made.stderr
    lines = rows.read_text().splitlines()
    path = rows.with_name("people.csv")
    path.write_text("\n".join([lines[0] + ",person"] + [
        line + (",q" if line.startswith("3,") else ",p") for line in lines[1:]]) + "\n")
    return path


def command_table(text):
    """The command's CSV as columns of its fields' texts."""
    rows = list(csv.reader(text.splitlines()))
    return {name: [row[i] for row in rows[1:]] for i, name in enumerate(rows[0])}


BY_FORMS = {
    "file": lambda path: path,
    "DataFrame": lambda path: pytest.importorskip("pandas").read_csv(
        path, float_precision="round_trip"),
}


def assert_table_is(table, expected, rows):
    """The table holds the command's rows, each column typed as the command's fields read."""
    assert list(table) == list(expected)
    for name, column in table.items():
        fields = expected[name]
        assert len(column) == len(fields) == rows, name
        if column.dtype == object:
            assert list(column) == fields, name
        elif column.dtype == numpy.int64:
            assert list(column) == [int(field) for field in fields], name
        else:
            assert column.dtype == numpy.float64, name
            numpy.testing.assert_array_equal(
                column, [float(field) if field else math.nan for field in fields], err_msg=name)


@pytest.mark.parametrize("form", BY_FORMS.values(), ids=BY_FORMS.keys())
def test_groups_fit_as_the_commands_rows(tool, people_file, form):
    row, _ = tool_fit(tool, people_file, "--by", "person", "--bootstrap", 2)
    expected = command_table(row)
    table = inhibition.fit(form(people_file), by=["person"], bootstrap=2, **SHORT)
    assert_table_is(table, expected, 2)
    assert list(table["person"]) == ["p", "q"] and list(table["reactions"]) == [200, 100]
    frame = pytest.importorskip("pandas").DataFrame(table)
    assert frame.shape == (2, len(expected))


@pytest.mark.parametrize("form", BY_FORMS.values(), ids=BY_FORMS.keys())
def test_conditions_fit_jointly_as_the_commands_row(tool, people_file, form):
    row, _ = tool_fit(tool, people_file, "--condition", "person", "--vary", "c0")
    table = inhibition.fit(form(people_file), condition="person", vary=["c0"], **SHORT)
    assert_table_is(table, command_table(row), 1)
    assert list(table["free"]) == ["a0 c0[p] c0[q]"] and list(table["reactions"]) == [300]


@pytest.fixture(scope="module")
def tasks_file(tmp_path_factory, tool):
    """Four series of 100: person p for series 1 and 2, q for 3 and 4; task fast for the odd
    series, slow for the even."""
    rows = tmp_path_factory.mktemp("tasks") / "rows.csv"
    made = tool("series", "--seed", 4, "--series", 4, "--reactions", 100, "--output", rows)
    assert made.returncode == 0, made.stderr
    lines = rows.read_text().splitlines()
    path = rows.with_name("tasks.csv")
    labelled = [lines[0] + ",person,task"]
    for line in lines[1:]:
        series = int(line.split(",")[0])
        labelled.append(f"{line},{'pq'[series > 2]},{'fast' if series % 2 else 'slow'}")
    path.write_text("\n".join(labelled) + "\n")
    return path


@pytest.mark.parametrize("form", BY_FORMS.values(), ids=BY_FORMS.keys())
def test_a_joint_bootstrap_gives_the_commands_rows(tool, tasks_file, form):
    # In double precision on the G² alone, without the data sets that weigh the
    # dependence statistics: a fraction of the time.
    short = {**SHORT, "objective": "quantiles", "precision": "double"}
    joint = ("--by", "person", "--condition", "task", "--vary", "c0", "--bootstrap", 2)
    row, _ = tool_fit(tool, tasks_file, *joint, short=short)
    table = inhibition.fit(form(tasks_file), by="person", condition="task", vary="c0",
                           bootstrap=2, **short)
    assert_table_is(table, command_table(row), 2)
    for label in ("a0", "c0[fast]", "c0[slow]"):
        assert not numpy.isnan(table[label + "_se"]).any(), label
    assert list(table["bootstrap_replicates"]) == [2, 2]


def test_a_joint_fit_refuses_what_it_cannot_take(people_file):
    with pytest.raises(ValueError, match="^vary names the parameters that differ by condition: "
                                         "name condition$"):
        inhibition.fit(people_file, vary="c0", **SHORT)
    with pytest.raises(ValueError, match="^--vary: c1 is not free, so it cannot vary by condition"):
        inhibition.fit(people_file, condition="person", vary="c1", **SHORT)


def test_every_group_is_checked_before_the_first_is_fitted(people_file):
    frame = pytest.importorskip("pandas").read_csv(people_file)
    few = frame[(frame.person == "p") | (frame.reaction <= 49)]
    with pytest.raises(ValueError, match="^the group person=q: 49 scored reaction times; a fit "
                                         "needs at least 50$"):
        inhibition.fit(few, by="person", **SHORT)
    with pytest.raises(ValueError, match="data has no column 'site'"):
        inhibition.fit(frame, by=["person", "site"], **SHORT)
