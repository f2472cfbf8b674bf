#!/usr/bin/python3
"""The peer of bench/matching_bench.cpp's BM_RunFullAnalysis: the same matching of 200
measurements against a year of one-minute data and both rating fits, done with pandas and
statsmodels. Run by hand with Debian's python3-pandas and python3-statsmodels (never in CI):

    /usr/bin/python3 bench/matching_peer.py

The matching: the window means of the valid stages and velocities from cumulative sums over
the sorted record (searchsorted for the window's ends); for a window without both, the
samples before and after mid-time by pandas merge_asof, interpolated when both are valid and
each within an hour of mid-time; the area by interpolation in the stage-area table. The fits:
ordinary least squares of mean velocity on index velocity, and on index velocity and index
velocity times stage, with the statistics and prediction tables the analysis writes (fit()).

This peer is loose: pandas' merge_asof and statsmodels cost most of its time, and
bench/matching_tight_peer.py does the same run on the same machine in a 25th to a 40th of it
(medians 342 ms here, 8.5 ms there, under load 39 to 44).
"""

import time

import numpy as np
import pandas as pd
import statsmodels.api as sm
from scipy import stats

MINUTES = 525600
MEASUREMENTS = 200
DAY0 = 45292.0  # 1 January 2024
REACH = 1.0 / 24.0


def year():
    """The record, the stage-area table and the measurements of matching_bench.cpp."""
    j = np.arange(MINUTES)
    t = DAY0 + j / 1440.0
    h = (1.5 + 0.8 * np.sin(2 * np.pi * j / (1440.0 * 30))
         + 0.1 * np.sin(2 * np.pi * j / 1440.0))
    v = 0.2 + 0.3 * (h - 0.6) + 0.05 * np.sin(2 * np.pi * j / 720.0)
    h_valid = j % 997 != 0
    v_valid = j % 1009 != 0
    table_stage = np.arange(4001) * 0.001
    table_area = 12 * table_stage + table_stage ** 2
    i = np.arange(MEASUREMENTS)
    mid_day = DAY0 + (i + 0.5) * 365.0 / MEASUREMENTS
    start = np.floor(mid_day * 1440.0) / 1440.0 + 18.0 / 86400.0
    duration = np.where(i % 10 == 3, 30.0, 600.0 + (i % 5) * 300.0)
    at = np.rint((start - DAY0) * 1440.0).astype(int)
    discharge = ((12 * h[at] + h[at] ** 2) * (0.05 + 0.9 * v[at]) * (1 + 0.01 * np.sin(i)))
    record = pd.DataFrame({"t": t, "stage": np.where(h_valid, h, np.nan),
                           "velocity": np.where(v_valid, v, np.nan)})
    measurements = pd.DataFrame({"start": start, "duration": duration, "discharge": discharge})
    return record, measurements, table_stage, table_area


def match(record, measurements, table_stage, table_area):
    t = record["t"].to_numpy()
    start = measurements["start"].to_numpy()
    end = start + measurements["duration"].to_numpy() / 86400.0
    mid = (start + end) * 0.5
    lo = np.searchsorted(t, start, "left")
    hi = np.searchsorted(t, end, "right")
    means = {}
    for column in ("stage", "velocity"):
        values = record[column].to_numpy()
        valid = ~np.isnan(values)
        sums = np.concatenate([[0.0], np.cumsum(np.where(valid, values, 0.0))])
        counts = np.concatenate([[0], np.cumsum(valid)])
        n = counts[hi] - counts[lo]
        with np.errstate(invalid="ignore", divide="ignore"):
            means[column] = (sums[hi] - sums[lo]) / n
    in_window = ~np.isnan(means["stage"]) & ~np.isnan(means["velocity"])

    mids = pd.DataFrame({"mid": mid, "row": np.arange(len(mid))})
    before = pd.merge_asof(mids, record, left_on="mid", right_on="t", direction="backward")
    after = pd.merge_asof(mids, record, left_on="mid", right_on="t", direction="forward")
    before = before.sort_values("row")
    after = after.sort_values("row")
    t0, t1 = before["t"].to_numpy(), after["t"].to_numpy()
    near = (t0 >= mid - REACH) & (t1 <= mid + REACH)
    run = np.where(t1 > t0, t1 - t0, 1.0)
    fraction = np.where(t1 > t0, (mid - t0) / run, 0.0)
    stage = np.where(in_window, means["stage"],
                     before["stage"].to_numpy()
                     + fraction * (after["stage"].to_numpy() - before["stage"].to_numpy()))
    velocity = np.where(in_window, means["velocity"],
                        before["velocity"].to_numpy()
                        + fraction * (after["velocity"].to_numpy()
                                      - before["velocity"].to_numpy()))
    matched = in_window | (near & ~np.isnan(stage) & ~np.isnan(velocity))
    matched &= (stage >= table_stage[0]) & (stage <= table_stage[-1])
    area = np.interp(stage, table_stage, table_area)
    q = measurements["discharge"].to_numpy()
    mean_velocity = np.where(area > 0, q / area, 0.0)
    return pd.DataFrame({"Stage": stage, "Area": area, "VelocityX": velocity,
                         "MeanVelocity": mean_velocity, "TotalDischarge": q})[matched]


def fit(table):
    """Both fits with what the analysis writes of them: coefficients and their standard
    errors, residuals, R2, adjusted R2, the standard error, Mallows' Cp, leverage and Cook's
    distance, Kendall's tau of successive residuals, the Kolmogorov-Smirnov test of the
    standardised residuals, and the prediction tables (the linear model's 80 % prediction
    band over a VelocityX grid of 0.005 m/s, the stage model's curves at rounded stages)."""
    vm = table["MeanVelocity"].to_numpy()
    vx = table["VelocityX"].to_numpy()
    h = table["Stage"].to_numpy()
    n = len(vm)
    models = (sm.OLS(vm, sm.add_constant(np.column_stack([vx]))).fit(),
              sm.OLS(vm, sm.add_constant(np.column_stack([vx, vx * h]))).fit())
    reference = min(m.mse_resid for m in models)
    span = vx.max() - vx.min()
    grid = np.arange(vx.min() - 0.05 * span, vx.max() + 0.05 * span, 0.005)
    levels = np.arange(np.floor(h.min() * 5) / 5, h.max() + 0.2, 0.2)
    fits = []
    for k, model in enumerate(models):
        p = len(model.params)
        influence = model.get_influence()
        leverage = influence.hat_matrix_diag
        cooks = influence.cooks_distance[0]
        resid = model.resid
        tau = stats.kendalltau(resid[:-1], resid[1:])
        ks = stats.kstest(resid / np.sqrt(model.mse_resid), "norm")
        if k == 0:
            band = model.get_prediction(sm.add_constant(grid)).summary_frame(alpha=0.2)
            prediction = band[["mean", "obs_ci_lower", "obs_ci_upper"]].to_numpy()
        else:
            c0, c1, c2 = model.params
            prediction = np.column_stack([c0 + grid * (c1 + c2 * level) for level in levels])
        cp = model.ssr / reference - n + 2 * p
        fits.append((model.params, model.bse, model.rsquared, model.rsquared_adj,
                     np.sqrt(model.mse_resid), cp, leverage.max(), cooks.max(), tau[0], ks[0],
                     prediction.shape))
    return fits


def main():
    record, measurements, table_stage, table_area = year()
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
    print("matched %d of %d measurements" % (len(table), MEASUREMENTS))
    for name, fitted in zip(("LinearRegression", "StageVelocityRegression"), fits):
        params, _, r2, adjusted, se, cp = fitted[:6]
        print("%-24s %s  R2 %.6f  adjusted %.6f  SE %.6f  Cp %.2f"
              % (name, np.array2string(params, precision=6), r2, adjusted, se, cp))
    print("median of %d runs: matching %.1f ms, fits %.1f ms, together %.1f ms"
          % (repeats, 1e3 * np.median(match_times), 1e3 * np.median(fit_times), 1e3 * total))


if __name__ == "__main__":
    main()
