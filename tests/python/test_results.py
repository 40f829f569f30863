"""The results as a notebook uses them: printed, pickled, given to vars(),
turned into DataFrames, under the summary CSV's names; and seeds drawn from
numpy's generators."""

import dataclasses
import math
import pickle
import subprocess
import sys

import numpy
import pytest

import inhibition

SHORT_FIT = dict(free="a0,c0", bounds="a0=0.3:3,c0=0.1:2", seed=5, evaluations=20,
                 simulations=1000, jobs=2, starts=2)


@pytest.fixture(scope="module")
def results():
    """One result of each class, by class name."""
    run = inhibition.series(series=2, reactions=60, seed=3)
    return {
        "SeriesResult": run,
        "Summary": run.summary,
        "ReplayResult": inhibition.replay([0.5, 0.3, 0.2, 0.9, 0.1, 0.6] * 10),
        "FitResult": inhibition.fit(run.rows["reaction_time"], sessions=run.rows["series"],
                                    bootstrap=2, **SHORT_FIT),
    }


CLASSES = ["Summary", "SeriesResult", "ReplayResult", "FitResult"]


def same_values(left, right):
    """Whether two fields' values are equal, arrays and NaN included."""
    if isinstance(left, dict):
        return left.keys() == right.keys() and all(same_values(left[k], right[k]) for k in left)
    if isinstance(left, numpy.ndarray):
        return left.dtype == right.dtype and numpy.array_equal(left, right, equal_nan=True)
    if isinstance(left, float) and math.isnan(left):
        return math.isnan(right)
    return left == right


@pytest.mark.parametrize("name", CLASSES)
def test_a_result_pickles_with_every_field(results, name):
    result = results[name]
    again = pickle.loads(pickle.dumps(result))
    assert type(again) is getattr(inhibition, name)
    assert vars(again).keys() == vars(result).keys()
    for field, value in vars(result).items():
        assert same_values(getattr(again, field), value), field


@pytest.mark.parametrize("name", CLASSES)
def test_a_result_has_its_fields_in_vars_and_a_repr_naming_them(results, name):
    result = results[name]
    assert list(vars(result)) == [f.name for f in dataclasses.fields(result)]
    text = repr(result)
    assert text.startswith(name + "(")
    # Short: arrays by their lengths, not their numbers (a fit's 27 fields
    # take about 870 characters).
    assert len(text) < 1000
    for field in ("summary", "reaction_time", "estimates", "count"):
        if field in vars(result):
            assert field + "=" in text


def test_the_summary_is_named_as_the_csv_and_keeps_its_earlier_names(results):
    summary = results["Summary"]
    assert list(vars(summary)) == [
        "count", "mean", "standard_deviation", "minimum", "q10", "q30", "q50", "q70", "q90",
        "maximum", "stationary_mean", "seed"]
    assert (summary.sd, summary.min, summary.max) == (
        summary.standard_deviation, summary.minimum, summary.maximum)
    assert summary.quantiles == {name: getattr(summary, name)
                                 for name in ("q10", "q30", "q50", "q70", "q90")}
    with pytest.raises(KeyError, match="0.5 is 'q50'"):
        _ = summary.quantiles[0.5]


FRAMES = {
    "SeriesResult": (120, ["series", "reaction", "reaction_time", "start_level",
                           "completion_level", "passes", "stationary_mean"]),
    "Summary": (1, ["count", "mean", "standard_deviation", "minimum", "q10", "q30", "q50",
                    "q70", "q90", "maximum", "stationary_mean", "seed"]),
    "ReplayResult": (None, ["x", "y"]),
    "FitResult": (1, ["a0", "c0", "objective", "g2", "dependence_term", "lag1_data",
                      "lag1_model", "reactions", "simulated_reactions", "evaluations", "seed",
                      "status", "at_bound", "k", "g2_aic", "g2_bic", "starts", "start_gap",
                      "start_spread", "start_tolerance", "objective_jitter", "time_scale", "fitted", "a0_se", "a0_low", "a0_high", "c0_se", "c0_low", "c0_high",
                      "bootstrap_replicates"]),
}


@pytest.mark.parametrize("name", CLASSES)
def test_to_frame_makes_a_data_frame_of_the_result(results, name):
    pytest.importorskip("pandas")
    rows, columns = FRAMES[name]
    frame = results[name].to_frame()
    assert list(frame.columns) == columns
    assert len(frame) == (rows if rows is not None else len(results[name].x))


def test_to_frame_values_are_the_results(results):
    pytest.importorskip("pandas")
    run = results["SeriesResult"]
    assert numpy.array_equal(run.to_frame()["reaction_time"], run.rows["reaction_time"])
    assert run.to_frame()["passes"].dtype == numpy.int64
    fit = results["FitResult"]
    row = fit.to_frame().iloc[0]
    assert row["c0"] == fit.estimates["c0"] and row["status"] == fit.status
    assert row["at_bound"] == " ".join(fit.at_bound)  # the command's text: labels apart by spaces
    assert (row["a0_low"], row["a0_high"]) == fit.intervals["a0"]


@pytest.mark.parametrize("name", CLASSES)
def test_without_pandas_to_frame_says_what_it_needs(results, name, monkeypatch):
    monkeypatch.setitem(sys.modules, "pandas", None)
    with pytest.raises(ImportError, match="to_frame needs pandas"):
        results[name].to_frame()


def test_the_module_imports_without_pandas(tmp_path):
    blocker = tmp_path / "pandas.py"
    blocker.write_text("raise ImportError('no pandas here')\n")
    done = subprocess.run(
        [sys.executable, "-c", "import inhibition; print(inhibition.series(seed=1).summary.count)"],
        env={"PYTHONPATH": f"{tmp_path}:{inhibition.__file__.rsplit('/', 1)[0]}"},
        capture_output=True, text=True, check=False)
    assert done.stdout == "100\n", done.stderr


RETURNS = {
    "series": "inhibition.SeriesResult",
    "sweep": "dict[str, numpy.ndarray]",
    "replay": "inhibition.ReplayResult",
    "summarize": "inhibition.Summary",
    "fit": "inhibition.FitResult | dict[str, numpy.ndarray]",
}


@pytest.mark.parametrize("name, returned", RETURNS.items(), ids=RETURNS.keys())
def test_help_shows_what_a_function_returns(name, returned):
    signature = getattr(inhibition, name).__doc__.splitlines()[0]
    assert signature.endswith(") -> " + returned)


SEEDED_CALLS = {
    "series": lambda seed: inhibition.series(reactions=5, seed=seed).summary.seed,
    "sweep": lambda seed: list(inhibition.sweep(reactions=5, seed=seed, c1=[0.1, 0.2])["seed"]),
    "fit": lambda seed: inhibition.fit(numpy.linspace(5, 15, 60), seed=seed,
                                       **{k: v for k, v in SHORT_FIT.items() if k != "seed"}).seed,
}


@pytest.mark.parametrize("call", SEEDED_CALLS.values(), ids=SEEDED_CALLS.keys())
def test_a_generator_gives_the_seed_it_draws(call):
    drawn = int(numpy.random.default_rng(11).integers(0, 2**32))
    assert call(numpy.random.default_rng(11)) == call(drawn)
    assert SEEDED_CALLS["series"](numpy.random.default_rng(11)) == drawn


def test_a_refused_call_leaves_the_generator_as_it_was():
    generator = numpy.random.default_rng(11)
    with pytest.raises(ValueError):
        inhibition.series(seed=generator, A=0)
    with pytest.raises(ValueError):
        inhibition.fit(numpy.ones(60), seed=generator, bootstrap=-1)
    assert generator.integers(0, 2**32) == numpy.random.default_rng(11).integers(0, 2**32)


def test_a_seed_of_another_kind_is_refused():
    with pytest.raises(TypeError):
        inhibition.series(seed=numpy.random.RandomState(1))
