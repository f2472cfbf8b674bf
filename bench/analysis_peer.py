#!/usr/bin/python3
"""The peer of bench/analysis_bench.cpp's BM_ComputeRegressions: both rating fits of the same
gaugings with what the analysis writes of them (statsmodels OLS, the fit() of
bench/matching_peer.py), at 40, 500, 5,000 and 50,000 rows. Run by hand with Debian's
python3-statsmodels and python3-scipy (never in CI):

    /usr/bin/python3 bench/analysis_peer.py
"""

import time

import numpy as np
import pandas as pd

from matching_peer import fit

ROWS = (40, 500, 5000, 50000)


def measurements(rows):
    """The gaugings of analysis_bench.cpp's Measurements()."""
    i = np.arange(rows)
    vx = 0.1 + 2.0 * i / rows
    h = 1.0 + 3.0 * np.abs(np.sin(0.7 * i))
    vm = 0.05 + vx * (0.85 + 0.03 * h) + 0.02 * np.sin(1.3 * i)
    return pd.DataFrame({"VelocityX": vx, "MeanVelocity": vm, "Stage": h})


def main():
    for rows in ROWS:
        table = measurements(rows)
        repeats = 21 if rows < 50000 else 7
        times = []
        for _ in range(repeats):
            t0 = time.perf_counter()
            fit(table)
            times.append(time.perf_counter() - t0)
        print("%6d rows: median of %d runs %.2f ms" % (rows, repeats, 1e3 * np.median(times)))


if __name__ == "__main__":
    main()
