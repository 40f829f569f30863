"""Type stubs of the compiled module inhibition: its functions, results and errors."""

import os
from dataclasses import dataclass
from typing import Any, Iterable, Literal, Mapping, Optional, Sequence, SupportsFloat, Union

import numpy as np
import numpy.typing as npt

__version__: str

# A parameter's value: a number, or the text of its edit in the window.
Parameter = Union[str, int, SupportsFloat]
# A sweep's value of one parameter: one value, a list or range text, or a
# sequence of values.
GridValue = Union[Parameter, Iterable[Parameter]]
# The arithmetic of the simulated reactions.
Precision = Literal["extended", "double"]
# A seed, or a generator to draw one from.
Seed = Union[int, np.random.Generator]

class ReactionError(RuntimeError):
    """A reaction ended with an error; `result` holds what was made before it."""

    result: Union["SeriesResult", "ReplayResult", "FitResult"]

class FitWarning(UserWarning):
    """What a fit noticed but did not refuse: recurring groups, estimates at a bound."""

# The results' to_frame() returns a pandas.DataFrame (Any here: pandas is
# needed for to_frame alone).

@dataclass(frozen=True)
class Summary:
    """The summary of reaction times, named as the columns of the tool's summary CSV."""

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
    def sd(self) -> float: ...
    @property
    def min(self) -> float: ...
    @property
    def max(self) -> float: ...
    @property
    def quantiles(self) -> dict[str, float]: ...
    def to_frame(self) -> Any: ...

@dataclass(frozen=True, eq=False)
class SeriesResult:
    """The rows of a run of series, as numpy arrays by column, and their summary."""

    rows: dict[str, npt.NDArray[Union[np.int64, np.float64]]]
    summary: Summary
    def to_frame(self) -> Any: ...

@dataclass(frozen=True, eq=False)
class ReplayResult:
    """One reaction replayed from given draws."""

    trace: list[str]
    x: npt.NDArray[np.float64]
    y: npt.NDArray[np.float64]
    reaction_time: float
    completion_level: float
    unused_draws: int
    def to_frame(self) -> Any: ...

@dataclass(frozen=True, eq=False)
class FitResult:
    """The estimate of a fit, as the fit command's row."""

    estimates: dict[str, float]
    texts: dict[str, str]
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
    at_bound: tuple[str, ...]
    k: int
    g2_aic: float
    g2_bic: float
    starts: int
    start_gap: float
    start_spread: float
    start_tolerance: float
    objective_jitter: float
    time_scale: float
    fitted: Literal["quantiles-and-dependence", "quantiles"]
    standard_errors: Optional[dict[str, float]]
    intervals: Optional[dict[str, tuple[float, float]]]
    bootstrap_replicates: int
    fitted_times: npt.NDArray[np.float64]
    def to_frame(self) -> Any: ...

def series(
    *,
    series: int = 1,
    reactions: int = 100,
    seed: Optional[Seed] = None,
    jobs: Optional[int] = None,
    precision: Precision = "extended",
    max_passes: int = 500000000,
    max_seconds: Optional[float] = None,
    decimal_separator: Optional[str] = None,
    A: Parameter = ...,
    a1: Parameter = ...,
    a0: Parameter = ...,
    c1: Parameter = ...,
    c0: Parameter = ...,
    M: Parameter = ...,
    y0: Parameter = ...,
) -> SeriesResult:
    """Runs `series` independent series of `reactions` chained reactions."""

def sweep(
    *,
    series: int = 1,
    reactions: int = 100,
    seed: Optional[Seed] = None,
    jobs: Optional[int] = None,
    precision: Precision = "extended",
    max_passes: int = 500000000,
    max_seconds: Optional[float] = None,
    decimal_separator: Optional[str] = None,
    A: GridValue = ...,
    a1: GridValue = ...,
    a0: GridValue = ...,
    c1: GridValue = ...,
    c0: GridValue = ...,
    M: GridValue = ...,
    y0: GridValue = ...,
) -> dict[str, npt.NDArray[np.generic]]:
    """Runs a grid of parameters; one row per point, as numpy arrays by column."""

def replay(
    draws: npt.ArrayLike,
    *,
    start: Optional[float] = None,
    max_passes: int = 500000000,
    max_seconds: Optional[float] = None,
    precision: Literal["extended"] = "extended",
    decimal_separator: Optional[str] = None,
    A: Parameter = ...,
    a1: Parameter = ...,
    a0: Parameter = ...,
    c1: Parameter = ...,
    c0: Parameter = ...,
    M: Parameter = ...,
    y0: Parameter = ...,
) -> ReplayResult:
    """Runs one reaction from the given uniform draws."""

def summarize(times: npt.ArrayLike, stationary_mean: float = ...) -> Summary:
    """Summarises reaction times as the tool's summary does."""

def fit(
    # A pandas.DataFrame is array-like (it has __array__); its columns are named by column,
    # group and scored.
    data: Union[npt.ArrayLike, str, os.PathLike[str], Sequence[Union[str, os.PathLike[str]]]],
    *,
    sessions: Optional[npt.ArrayLike] = None,
    column: Optional[str] = None,
    group: Union[None, str, Sequence[str]] = None,
    # With a file or DataFrame: the columns whose values split the rows into groups fitted
    # apart; the result is then a table of their rows (column name -> array).
    by: Union[None, str, Sequence[str]] = None,
    # A column's name with a file or DataFrame; a flag for each time with an array.
    scored: Union[None, str, npt.ArrayLike] = None,
    min_time: Optional[float] = None,
    free: Union[str, Iterable[str]] = "A,a0,c1,c0",
    bounds: Union[None, str, Mapping[str, tuple[float, float]]] = None,
    time_scale: Optional[float] = None,
    simulations: int = 20000,
    evaluations: int = 500,
    starts: int = 8,
    objective: Literal["quantiles-and-dependence", "quantiles"] = "quantiles-and-dependence",
    seed: Optional[Seed] = None,
    jobs: Optional[int] = None,
    precision: Precision = "extended",
    max_passes: int = 1000,
    bootstrap: int = 0,
    decimal_separator: Optional[str] = None,
    # With a file or DataFrame: a column whose values are conditions fitted jointly, and the
    # free parameters that take a value in each; the result is then a table.
    condition: Optional[str] = None,
    vary: Union[None, str, Iterable[str]] = None,
    A: Parameter = ...,
    a1: Parameter = ...,
    a0: Parameter = ...,
    c1: Parameter = ...,
    c0: Parameter = ...,
    M: Parameter = ...,
    y0: Parameter = ...,
) -> Union[FitResult, dict[str, np.ndarray]]:
    """Fits the free parameters to observed reaction times; with `by`, each group's."""
