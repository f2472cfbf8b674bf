#!/usr/bin/python3
"""The peer of bench/velocity_index_bench.cpp's BM_KendallTau at 50,000 and 500,000 rows:
scipy.stats.kendalltau of each residual against the next, the residuals those of the
stage-velocity fit of the benchmark's gaugings. Run by hand with Debian's python3-scipy (never
in CI):

    /usr/bin/python3 bench/kendall_peer.py
"""

import time

import numpy as np
from scipy import stats

ROWS = (50000, 500000)


def scatter(rows):
    """0.01 (r / 32767 - 0.5) for the draws r of the benchmark's generator seeded with 3."""
    state = 3
    draws = np.empty(rows)
    for i in range(rows):
        state = (state * 1103515245 + 12345) & 0xFFFFFFFF
        draws[i] = (state >> 16) & 0x7FFF
    return 0.01 * (draws / 32767.0 - 0.5)


def residuals(rows):
    """The gaugings of velocity_index_bench.cpp and the residuals of Vm = c0 + Vi (c1 + c2 h)."""
    i = np.arange(rows)
    h = 0.5 + 2.5 * np.abs(np.sin(0.37 * i + 0.2))
    vx = 0.2 + 0.4 * h + 0.3 * np.abs(np.sin(1.7 * i))
    vm = np.where(h < 1.8, 0.05 + vx * (0.80 + 0.02 * h), 0.05 + vx * (1.376 - 0.30 * h))
    vm += scatter(rows)
    x = np.column_stack([np.ones(rows), vx, vx * h])
    coefficients = np.linalg.lstsq(x, vm, rcond=None)[0]
    return vm - x @ coefficients


def main():
    for rows in ROWS:
        r = residuals(rows)
        wall, cpu = [], []
        for _ in range(11):
            t0, c0 = time.perf_counter(), time.process_time()
            tau = stats.kendalltau(r[:-1], r[1:])
            wall.append(time.perf_counter() - t0)
            cpu.append(time.process_time() - c0)
        print("%6d rows: tau %.6f, median of 11 runs %.1f ms (CPU %.1f ms)"
              % (rows, tau.statistic, 1e3 * np.median(wall), 1e3 * np.median(cpu)))


if __name__ == "__main__":
    main()
