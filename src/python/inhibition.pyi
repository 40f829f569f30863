"""Type stubs of the compiled module inhibition: its functions, results and errors."""

import os
from typing import Iterable, Mapping, Optional, Sequence, SupportsFloat, Union

import numpy as np
import numpy.typing as npt

__version__: str

# A parameter's value: a number, or the text of its edit in the window.
Parameter = Union[str, int, SupportsFloat]
# A sweep's value of one parameter: one value, a list or range text, or a
# sequence of values.
GridValue = Union[Parameter, Iterable[Parameter]]

class ReactionError(RuntimeError):
    """A reaction ended with an error; `result` holds what was made before it."""

    result: Union["SeriesResult", "ReplayResult", "FitResult"]

class Summary:
    """The summary of reaction times; NaN for every figure of none."""

    @property
    def count(self) -> int: ...
    @property
    def mean(self) -> float: ...
    @property
    def sd(self) -> float: ...
    @property
    def min(self) -> float: ...
    @property
    def quantiles(self) -> dict[float, float]: ...
    @property
    def max(self) -> float: ...
    @property
    def stationary_mean(self) -> float: ...
    @property
    def seed(self) -> Optional[int]: ...

class SeriesResult:
    """The rows of a run of series, as numpy arrays by column, and their summary."""

    @property
    def rows(self) -> dict[str, npt.NDArray[Union[np.int64, np.float64]]]: ...
    @property
    def summary(self) -> Summary: ...

class ReplayResult:
    """One reaction replayed from given draws."""

    @property
    def trace(self) -> list[str]: ...
    @property
    def x(self) -> npt.NDArray[np.float64]: ...
    @property
    def y(self) -> npt.NDArray[np.float64]: ...
    @property
    def reaction_time(self) -> float: ...
    @property
    def completion_level(self) -> float: ...
    @property
    def unused_draws(self) -> int: ...

class FitResult:
    """The estimate of a fit, as the fit command's row."""

    @property
    def estimates(self) -> dict[str, float]: ...
    @property
    def texts(self) -> dict[str, str]: ...
    @property
    def objective(self) -> float: ...
    @property
    def g2(self) -> float: ...
    @property
    def dependence_term(self) -> float: ...
    @property
    def lag1_data(self) -> float: ...
    @property
    def lag1_model(self) -> float: ...
    @property
    def reactions(self) -> int: ...
    @property
    def simulated_reactions(self) -> int: ...
    @property
    def evaluations(self) -> int: ...
    @property
    def seed(self) -> int: ...
    @property
    def status(self) -> str: ...
    @property
    def standard_errors(self) -> Optional[dict[str, float]]: ...
    @property
    def intervals(self) -> Optional[dict[str, tuple[float, float]]]: ...
    @property
    def bootstrap_replicates(self) -> int: ...
    @property
    def fitted_times(self) -> npt.NDArray[np.float64]: ...

def series(
    *,
    series: int = 1,
    reactions: int = 100,
    seed: Optional[int] = None,
    jobs: Optional[int] = None,
    precision: str = "extended",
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
    seed: Optional[int] = None,
    jobs: Optional[int] = None,
    precision: str = "extended",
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
    precision: str = "extended",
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
    data: Union[npt.ArrayLike, str, os.PathLike[str], Sequence[Union[str, os.PathLike[str]]]],
    *,
    sessions: Optional[npt.ArrayLike] = None,
    column: str = "reaction_time",
    group: Optional[str] = None,
    free: Union[str, Iterable[str]] = "A,a0,c1,c0",
    bounds: Union[None, str, Mapping[str, tuple[float, float]]] = None,
    simulations: int = 20000,
    evaluations: int = 1000,
    seed: Optional[int] = None,
    jobs: Optional[int] = None,
    precision: str = "extended",
    max_passes: int = 1000,
    bootstrap: int = 0,
    decimal_separator: Optional[str] = None,
    A: Parameter = ...,
    a1: Parameter = ...,
    a0: Parameter = ...,
    c1: Parameter = ...,
    c0: Parameter = ...,
    M: Parameter = ...,
    y0: Parameter = ...,
) -> FitResult:
    """Fits the free parameters to observed reaction times."""
