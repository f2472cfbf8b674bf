#!/usr/bin/python3
"""The tight peer of bench/matching_bench.cpp's BM_RunFullAnalysis: the run as a numpy
programmer would write it for speed, on the data of bench/matching_peer.py. Run by hand with
Debian's python3-numpy and python3-scipy (never in CI):

    /usr/bin/python3 bench/matching_tight_peer.py

The matching: each measurement's window found with searchsorted in the sorted times, the
valid stages and velocities of the window slice averaged; for a window without both, the
samples on either side of mid-time, interpolated when both are valid and each within an hour
of mid-time; the area by np.interp in the stage-area table. The fits: ordinary least squares
by np.linalg.lstsq with what the analysis writes of them (coefficients and their standard
errors, R2, adjusted R2, the standard error, Mallows' Cp, leverage, Cook's distance, Kendall's
tau of successive residuals, the Kolmogorov-Smirnov test of the standardised residuals, the
prediction tables). No pandas and no statsmodels: the columns are arrays from the start.
"""

import time

import numpy as np
from scipy import stats

from matching_peer import MEASUREMENTS, REACH, year


def arrays():
    record, measurements, table_stage, table_area = year()
    return ({c: record[c].to_numpy() for c in ("t", "stage", "velocity")},
            {c: measurements[c].to_numpy() for c in ("start", "duration", "discharge")},
            table_stage, table_area)


def match(record, measurements, table_stage, table_area):
    t, h, v = record["t"], record["stage"], record["velocity"]
    start = measurements["start"]
    end = start + measurements["duration"] / 86400.0
    mid = (start + end) * 0.5
    lo = np.searchsorted(t, start, "left")
    hi = np.searchsorted(t, end, "right")
    at = np.searchsorted(t, mid, "left")
    n = len(start)
    stage = np.full(n, np.nan)
    velocity = np.full(n, np.nan)
    for i in range(n):
        hs, vs = h[lo[i]:hi[i]], v[lo[i]:hi[i]]
        hs, vs = hs[~np.isnan(hs)], vs[~np.isnan(vs)]
        if len(hs) and len(vs):
            stage[i], velocity[i] = hs.mean(), vs.mean()
            continue
        j0, j1 = at[i] - 1 if t[min(at[i], len(t) - 1)] > mid[i] else at[i], at[i]
        if j0 < 0 or j1 >= len(t) or t[j0] < mid[i] - REACH or t[j1] > mid[i] + REACH:
            continue
        f = (mid[i] - t[j0]) / (t[j1] - t[j0]) if t[j1] > t[j0] else 0.0
        stage[i] = h[j0] + f * (h[j1] - h[j0])
        velocity[i] = v[j0] + f * (v[j1] - v[j0])
    matched = ~np.isnan(stage) & ~np.isnan(velocity)
    matched &= (stage >= table_stage[0]) & (stage <= table_stage[-1])
    area = np.interp(stage, table_stage, table_area)
    q = measurements["discharge"]
    mean_velocity = np.where(area > 0, q / area, 0.0)
    return {"Stage": stage[matched], "Area": area[matched], "VelocityX": velocity[matched],
            "MeanVelocity": mean_velocity[matched], "TotalDischarge": q[matched]}


def ols(x, y):
    """Coefficients, their standard errors, residuals, the residual mean square and the
    leverage of y on the columns of x."""
    q, r = np.linalg.qr(x)
    beta = np.linalg.solve(r, q.T @ y)
    resid = y - x @ beta
    n, p = x.shape
    mse = resid @ resid / (n - p)
    r_inv = np.linalg.inv(r)
    se = np.sqrt(mse * np.sum(r_inv ** 2, axis=1))
    leverage = np.sum(q ** 2, axis=1)
    return beta, se, resid, mse, leverage


def fit(table):
    vm, vx, h = table["MeanVelocity"], table["VelocityX"], table["Stage"]
    n = len(vm)
    designs = (np.column_stack([np.ones(n), vx]), np.column_stack([np.ones(n), vx, vx * h]))
    models = [ols(x, vm) for x in designs]
    reference = min(m[3] for m in models)
    span = vx.max() - vx.min()
    grid = np.arange(vx.min() - 0.05 * span, vx.max() + 0.05 * span, 0.005)
    levels = np.arange(np.floor(h.min() * 5) / 5, h.max() + 0.2, 0.2)
    total = np.sum((vm - vm.mean()) ** 2)
    fits = []
    for k, (x, (beta, se, resid, mse, leverage)) in enumerate(zip(designs, models)):
        p = x.shape[1]
        ssr = resid @ resid
        cooks = resid ** 2 / (p * mse) * leverage / (1 - leverage) ** 2
        tau = stats.kendalltau(resid[:-1], resid[1:])
        ks = stats.kstest(resid / np.sqrt(mse), "norm")
        if k == 0:
            g = np.column_stack([np.ones(len(grid)), grid])
            mean = g @ beta
            xtx_inv = np.linalg.inv(x.T @ x)
            spread = np.sqrt(mse * (1 + np.sum((g @ xtx_inv) * g, axis=1)))
            half = stats.t.ppf(0.9, n - p) * spread
            prediction = np.column_stack([mean, mean - half, mean + half])
        else:
            c0, c1, c2 = beta
            prediction = np.column_stack([c0 + grid * (c1 + c2 * level) for level in levels])
        r2 = 1 - ssr / total
        fits.append((beta, se, r2, 1 - (1 - r2) * (n - 1) / (n - p), np.sqrt(mse),
                     ssr / reference - n + 2 * p, leverage.max(), cooks.max(), tau[0], ks[0],
                     prediction.shape))
    return fits


def main():
    record, measurements, table_stage, table_area = arrays()
    repeats = 20
    match_times, fit_times = [], []
    for _ in range(repeats):
        t0 = time.perf_counter()
        table = match(record, measurements, table_stage, table_area)
        t1 = time.perf_counter()
        fits = fit(table)
        t2 = time.perf_counter()
        match_times.append(t1 - t0)
        fit_times.append(t2 - t1)
    total = np.median(np.array(match_times) + np.array(fit_times))
    print("matched %d of %d measurements" % (len(table["Stage"]), MEASUREMENTS))
    for name, fitted in zip(("LinearRegression", "StageVelocityRegression"), fits):
        params, _, r2, adjusted, se, cp = fitted[:6]
        print("%-24s %s  R2 %.6f  adjusted %.6f  SE %.6f  Cp %.2f"
              % (name, np.array2string(params, precision=6), r2, adjusted, se, cp))
    print("median of %d runs: matching %.1f ms, fits %.1f ms, together %.1f ms"
          % (repeats, 1e3 * np.median(match_times), 1e3 * np.median(fit_times), 1e3 * total))


if __name__ == "__main__":
    main()
