#!/usr/bin/env python3
"""How precisely summary statistics of reaction times can pin the parameters:
the smallest standard errors any fit of those statistics could reach.

For each true set of the parameter-recovery study, with A known (the
shortest times pin it), a1, M and y0 fixed, and data of two sessions of 1000
reaction times, it simulates:
  - the statistics' means a little above and below each of a0, c1 and c0
    (2000 sessions each, common seeds), giving their derivatives J;
  - 1000 data sets at the truth, giving the statistics' covariance C;
and reports, from the Fisher information J' C^-1 J of the statistics, each
parameter's relative standard error and the share of fits within 20 % of
the truth that it allows, for: the quantiles 0.1 ... 0.9 with the mean and
the lag-1 autocorrelation; with lags 1 to 10; with lags 1 to 20; with lags 1
to 10 and the correlations of each time with the squared deviations 1 to 5
reactions before and after it; with lags 1 to 20 and those correlations 1 to
10 reactions apart (what a fit's polishing search compares).
Quantiles without spread (many reactions last exactly A) are left out.

usage: PYTHONPATH=build/python /usr/bin/python3 bench/fit_information.py
(about half a minute on two cores)
"""
import math

import numpy as np

import inhibition

TRUE_SETS = [(5, 1, .5, .5), (4, .8, .4, .6), (6, 1.2, .6, .4), (5, .7, .3, .5), (5, 1.4, .8, .5),
             (3, 1, .5, .3), (7, 1, .5, .8), (4, 1.2, .8, .4), (6, .8, .3, .7), (5, 1, .25, .5)]
FREE = ["a0", "c1", "c0"]
SESSIONS, LENGTH = 2, 1000
REPLICATES = 1000
LAGS = 20
STEP = 0.05  # of the logarithm of a parameter, for the derivatives
QUANTILES = [0.1, 0.3, 0.5, 0.7, 0.9]
CROSS_LAGS = 10
# Each set: its name, the autocorrelations' lags, and the cross moments' lags.
STATISTIC_SETS = [("quantiles, mean, lag 1", 1, 0), ("lags 1-10", 10, 0), ("lags 1-20", 20, 0),
                  ("lags 1-10, cross moments 1-5", 10, 5), ("lags 1-20, cross moments 1-10", 20, 10)]


def statistics(times):
    """Quantiles, mean, autocorrelations and cross moments within sessions of one data set."""
    deviations = times - times.mean()
    squares = (deviations * deviations).sum() / times.size
    lags = [(deviations[:, :-k] * deviations[:, k:]).sum() / (deviations[:, k:].size * squares)
            for k in range(1, LAGS + 1)]
    centred = deviations * deviations - squares
    scale = math.sqrt(squares * (centred * centred).sum() / times.size)
    cross = []
    for k in range(1, CROSS_LAGS + 1):
        pairs = deviations[:, k:].size * scale
        cross += [(deviations[:, k:] * centred[:, :-k]).sum() / pairs,
                  (centred[:, k:] * deviations[:, :-k]).sum() / pairs]
    return np.concatenate([np.quantile(times, QUANTILES), [times.mean()], lags, cross])


def data_sets(parameters, seed):
    rows = inhibition.series(series=SESSIONS * REPLICATES, reactions=LENGTH, seed=seed,
                             precision="double", jobs=2, **parameters).rows
    times = rows["reaction_time"].reshape(REPLICATES, SESSIONS, LENGTH)
    return np.array([statistics(data) for data in times])


def within_20_percent(log_se):
    normal = lambda z: 0.5 * (1 + math.erf(z / math.sqrt(2)))
    return normal(math.log(1.2) / log_se) - normal(math.log(0.8) / log_se)


def main():
    print("| A | a0 | c1 | c0 | " + " | ".join(f"c1 se, within 20 % ({name})" for name, *_ in STATISTIC_SETS)
          + " |")
    print("|---" * (4 + len(STATISTIC_SETS)) + "|")
    for A, a0, c1, c0 in TRUE_SETS:
        truth = dict(A=A, a1=1, a0=a0, c1=c1, c0=c0, M=10, y0=5)
        derivatives = []
        for name in FREE:
            up, down = dict(truth), dict(truth)
            up[name] *= math.exp(STEP)
            down[name] *= math.exp(-STEP)
            derivatives.append((data_sets(up, 7).mean(axis=0) - data_sets(down, 7).mean(axis=0)) / (2 * STEP))
        jacobian = np.array(derivatives).T
        covariance = np.cov(data_sets(truth, 11).T)
        spread = [i for i in range(len(covariance)) if covariance[i, i] > 1e-12]
        cells = []
        first_cross = len(QUANTILES) + 1 + LAGS
        for _, lags, cross_lags in STATISTIC_SETS:
            used = [i for i in spread
                    if i < len(QUANTILES) + 1 + lags or first_cross <= i < first_cross + 2 * cross_lags]
            j = jacobian[used]
            information = j.T @ np.linalg.solve(covariance[np.ix_(used, used)], j)
            se = math.sqrt(np.linalg.inv(information)[FREE.index("c1"), FREE.index("c1")])
            cells.append(f"{100 * se:.0f} %, {100 * within_20_percent(se):.0f} %")
        print(f"| {A} | {a0} | {c1} | {c0} | " + " | ".join(cells) + " |", flush=True)


if __name__ == "__main__":
    main()
