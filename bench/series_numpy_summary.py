#!/usr/bin/env python3
"""The numpy peer of a sweep point: S chained series side by side, every pass
vectorised across the series still running (double precision), as
../shared/peers/series_numpy.py simulates them, but keeping every reaction
time and printing what `inhibition-sim sweep` prints of them: count, mean,
standard deviation, minimum, the quantiles 0.1, 0.3, 0.5, 0.7 and 0.9
(numpy's default, linear between order statistics) and maximum.

usage: series_numpy_summary.py SERIES REACTIONS [seed]"""
import sys

import numpy as np


def run(S, N, A=5.0, a1=1.0, a0=1.0, c1=0.5, c0=0.5, M=10.0, y0=5.0, seed=1):
    rng = np.random.default_rng(seed)
    q = a1 / (c1 * M)
    y = np.full(S, y0)
    times = np.empty((N, S))
    for reaction in range(N):
        asom = np.zeros(S)
        x = np.zeros(S)
        live = np.arange(S)
        while live.size:
            yl = y[live]
            w = (1.0 - rng.random(live.size) ** q) * ((M - yl) / a1)
            ynew = yl + a1 * w
            s = asom[live] + w
            done = s >= A
            e = s - A
            dn = live[done]
            y[dn] = ynew[done] - e[done] * a1
            x[dn] += w[done] - e[done]
            go = ~done
            gl = live[go]
            d = -np.log1p(-rng.random(gl.size)) / c0
            y[gl] = ynew[go] - a0 * d
            x[gl] += w[go] + d
            asom[gl] = s[go]
            live = gl
        times[reaction] = x
    return times.ravel()


if __name__ == "__main__":
    S, N = int(sys.argv[1]), int(sys.argv[2])
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    t = run(S, N, seed=seed)
    quantiles = np.quantile(t, [0.1, 0.3, 0.5, 0.7, 0.9])
    print(t.size, t.mean(), t.std(ddof=1), t.min(), *quantiles, t.max())
