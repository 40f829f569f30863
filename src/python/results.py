"""The results of the module's calls: small classes of plain values.

The compiled module runs this source when it is imported and takes the four
result classes from it, so that they belong to the module "inhibition": they
print their fields, pickle, give their fields to vars() and
dataclasses.asdict(), and turn into pandas DataFrames with to_frame() where
pandas is installed. It takes the warning FitWarning from it too.
"""

import dataclasses
from typing import Optional

import numpy


def _pandas():
    """The pandas module, or ImportError saying what to_frame needs."""
    try:
        import pandas
    except ImportError:
        raise ImportError(
            "to_frame needs pandas (python3-pandas); the values are the result's fields"
        ) from None
    return pandas


def _count_text(count, noun):
    return f"{count} {noun}{'' if count == 1 else 's'}"


_QUANTILE_NAMES = ("q10", "q30", "q50", "q70", "q90")


class _Quantiles(dict):
    """The quantiles by their columns' names; a level, their earlier key, says so."""

    def __missing__(self, key):
        raise KeyError(f"{key!r}: the quantiles are named as the summary's columns, "
                       f"{', '.join(_QUANTILE_NAMES)} (0.5 is 'q50')")


@dataclasses.dataclass(frozen=True)
class Summary:
    """The summary of reaction times, named as the columns of the tool's summary CSV.

    Every figure is NaN for no reaction times.

    Attributes
    ----------
    count : int
        Number of reaction times.
    mean : float
        Their mean.
    standard_deviation : float
        Their sample standard deviation (n - 1).
    minimum : float
        The shortest.
    q10, q30, q50, q70, q90 : float
        The quantiles at 0.1, 0.3, 0.5, 0.7 and 0.9: linear between order
        statistics, as numpy's and R's default.
    maximum : float
        The longest.
    stationary_mean : float
        The stationary mean of the parameters (NaN when summarize was given none).
    seed : int or None
        The seed of the run summarised; None for summarize.

    sd, min and max are the earlier names of standard_deviation, minimum and
    maximum; quantiles gives q10 to q90 as a dict by those names.
    """

    count: int
    mean: float
    standard_deviation: float
    minimum: float
    q10: float
    q30: float
    q50: float
    q70: float
    q90: float
    maximum: float
    stationary_mean: float
    seed: Optional[int] = None

    @property
    def sd(self) -> float:
        """The standard deviation: standard_deviation's earlier name."""
        return self.standard_deviation

    @property
    def min(self) -> float:
        """The shortest time: minimum's earlier name."""
        return self.minimum

    @property
    def max(self) -> float:
        """The longest time: maximum's earlier name."""
        return self.maximum

    @property
    def quantiles(self) -> dict:
        """The quantiles by their columns' names: {"q10": ..., ..., "q90": ...}."""
        return _Quantiles((name, getattr(self, name)) for name in _QUANTILE_NAMES)

    def to_frame(self):
        """The summary as a pandas DataFrame of one row, the fields as its columns.

        Raises
        ------
        ImportError
            Without pandas.
        """
        return _pandas().DataFrame([dataclasses.asdict(self)])


@dataclasses.dataclass(frozen=True, eq=False)
class SeriesResult:
    """The rows of a run of series and their summary.

    Attributes
    ----------
    rows : dict of str to numpy.ndarray
        One array per column of the tool's rows: series, reaction and passes
        (int64); reaction_time, start_level, completion_level and
        stationary_mean (float64).
    summary : Summary
        The summary of the rows' reaction times.
    """

    rows: dict
    summary: Summary

    def __repr__(self):
        rows = len(self.rows["reaction_time"])
        return (f"SeriesResult(rows=<{len(self.rows)} columns of {_count_text(rows, 'row')}>, "
                f"summary={self.summary!r})")

    def to_frame(self):
        """The rows as a pandas DataFrame, a column each.

        Raises
        ------
        ImportError
            Without pandas.
        """
        return _pandas().DataFrame(self.rows)


@dataclasses.dataclass(frozen=True, eq=False)
class ReplayResult:
    """One reaction replayed from given draws: what the replay command prints, as values.

    Attributes
    ----------
    trace : list of str
        The trace lines, as the window shows them.
    x, y : numpy.ndarray
        The inhibition path (float64), x in the chart's order.
    reaction_time, completion_level : float
        NaN when the reaction did not complete.
    unused_draws : int
        Draws the reaction left.
    """

    trace: list
    x: numpy.ndarray
    y: numpy.ndarray
    reaction_time: float
    completion_level: float
    unused_draws: int

    def __repr__(self):
        return (f"ReplayResult(trace=<{_count_text(len(self.trace), 'line')}>, "
                f"x=<{_count_text(len(self.x), 'point')}>, "
                f"y=<{_count_text(len(self.y), 'point')}>, "
                f"reaction_time={self.reaction_time!r}, "
                f"completion_level={self.completion_level!r}, "
                f"unused_draws={self.unused_draws!r})")

    def to_frame(self):
        """The inhibition path as a pandas DataFrame with columns x and y.

        Raises
        ------
        ImportError
            Without pandas.
        """
        return _pandas().DataFrame({"x": self.x, "y": self.y})


class FitWarning(UserWarning):
    """What a fit noticed but did not refuse, as the fit command tells it on standard error.

    The data's: rows of a group that come again after other groups' rows
    (chained into one session). The estimate's: a free parameter at a bound of
    its range, with what to do about it.
    """


# The fields of a fit's row after the parameters, as the fit command names them.
_FIT_FIGURES = ("objective", "g2", "dependence_term", "lag1_data", "lag1_model", "reactions",
                "simulated_reactions", "evaluations", "seed", "status", "at_bound", "k",
                "g2_aic", "g2_bic", "starts", "start_gap", "start_spread", "start_tolerance",
                "objective_jitter", "time_scale", "fitted")


@dataclasses.dataclass(frozen=True, eq=False)
class FitResult:
    """The estimate of a fit, as the fit command's row.

    Attributes
    ----------
    estimates : dict of str to float
        The free parameters' values, by label.
    texts : dict of str to str
        Every parameter's text at the estimate, by label (the free ones in the
        shortest text that reads back).
    objective : float
        What the search minimised: g2 + dependence_term, or g2 alone when
        fitted is "quantiles".
    g2 : float
        The quantile-bin G² of the data against the model.
    dependence_term : float
        The chi-square term of the dependence within sessions: of the
        autocorrelations at lags 1 to 10; after the polishing search, at lags
        1 to 20 and of the cross moments of times and squared deviations at
        lags 1 to 10 as well.
    lag1_data, lag1_model : float
        The lag-1 autocorrelation within sessions of the data and of the
        simulated sessions.
    reactions : int
        Scored reaction times.
    simulated_reactions : int
        Reactions simulated at each evaluation of the search that scored the
        estimate, every trial's, scored or not.
    evaluations : int
        Evaluations of the search and its polish.
    seed : int
        The seed of the simulations and the search.
    status : str
        "converged", "starts disagree: ..." (the best two starts ended
        start_tolerance or more apart in objective), "evaluation limit" or
        "failed: ...".
    at_bound : tuple of str
        The free parameters whose estimate lies within 1 % of its range (on
        the search's scale) from a bound, by label; a FitWarning tells which
        bound and what to do.
    k : int
        The number of free parameters.
    g2_aic, g2_bic : float
        g2 + 2 k and g2 + k ln(reactions), for comparing models on the same
        bins.
    starts : int
        Independent starts of the search, each exploring on a quarter of the
        simulations; the best three are refined on all of them.
    start_gap, start_spread : float
        How far the second best and the worst refined start ended above the
        best, in objective.
    start_tolerance : float
        How near the best two refined starts must end to agree: the search
        objective's standard deviation over five simulation seeds at its
        estimate, and at least 1.
    objective_jitter : float
        The objective's standard deviation over five simulation seeds at the
        estimate, its dependence statistics weighed afresh for each: fits
        with other seeds that end within about 4 of it agree.
    time_scale : float
        The data's time unit against the start texts': the factor that
        rescaled the texts not given and the default ranges.
    fitted : str
        What was minimised: "quantiles-and-dependence" or "quantiles".
    standard_errors : dict of str to float, or None
        With a bootstrap: each free parameter's standard error, by label.
    intervals : dict of str to (float, float), or None
        With a bootstrap: each free parameter's 95 % interval (low, high), the
        estimate give or take t(0.975, replicates - 1) standard errors within
        its bounds, by label.
    bootstrap_replicates : int
        Bootstrap data sets refitted.
    fitted_times : numpy.ndarray
        Reaction times simulated at the estimate with the data's sessions, at
        the places of the data's scored trials, as the fit compared them (for
        a histogram or quantile plot beside the data).
    """

    estimates: dict
    texts: dict
    objective: float
    g2: float
    dependence_term: float
    lag1_data: float
    lag1_model: float
    reactions: int
    simulated_reactions: int
    evaluations: int
    seed: int
    status: str
    at_bound: tuple
    k: int
    g2_aic: float
    g2_bic: float
    starts: int
    start_gap: float
    start_spread: float
    start_tolerance: float
    objective_jitter: float
    time_scale: float
    fitted: str
    standard_errors: Optional[dict]
    intervals: Optional[dict]
    bootstrap_replicates: int
    fitted_times: numpy.ndarray = dataclasses.field(repr=False)

    def to_frame(self):
        """The fit as a pandas DataFrame of one row, named as the fit command's columns.

        The free parameters' estimates, then objective ... fitted (at_bound
        as the command's text, the labels apart by spaces); with a bootstrap
        each free parameter's _se, _low and _high, and bootstrap_replicates.
        The parameters' texts and fitted_times are left out.

        Raises
        ------
        ImportError
            Without pandas.
        """
        row = dict(self.estimates)
        row.update({name: getattr(self, name) for name in _FIT_FIGURES})
        row["at_bound"] = " ".join(self.at_bound)
        if self.standard_errors is not None:
            for label, error in self.standard_errors.items():
                row[label + "_se"] = error
                row[label + "_low"], row[label + "_high"] = self.intervals[label]
            row["bootstrap_replicates"] = self.bootstrap_replicates
        return _pandas().DataFrame([row])
