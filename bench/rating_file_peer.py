#!/usr/bin/python3
"""The peer of bench/rating_file_bench.cpp's BM_RatingSave and BM_RatingOpen: the same
columns written with np.save and read back with np.load, one file holding them all in turn.
Run by hand with Debian's python3-numpy (never in CI):

    /usr/bin/python3 bench/rating_file_peer.py [folder]

The columns: the year of one-minute data (525,601 rows with the closing row an import adds)
as the rating stores it twice, the raw table ("Time", "Stage", "VelocityX") and the working
table ("SampleNumber" and the same three), each column as its doubles beside one validity
byte per row; the 200 one-row measurement sources are left out (a few kilobytes). The files
go to the folder given (default /tmp), as the benchmark's do. A rating's save makes the file
durable before it replaces the old one (fsync of the file and of its folder): the save is
timed both as np.save alone and as np.save with those two fsyncs.
"""

import os
import sys
import time

import numpy as np

ROWS = 525601


def columns():
    r = np.arange(ROWS)
    time_ = 39814.0 + r / 1440.0
    stage = 1.2 + 0.3 * ((r % 720) / 720.0)
    velocity = 0.4 + 0.2 * ((r % 360) / 360.0)
    valid = np.ones(ROWS, dtype=np.uint8)
    raw = [time_, stage, velocity]
    working = [(r + 1).astype(np.float64), time_, stage, velocity]
    out = []
    for c in raw + working:
        out += [c, valid.copy()]
    return out


def save(path, arrays):
    with open(path, "wb") as f:
        for a in arrays:
            np.save(f, a)


def save_durably(path, arrays):
    with open(path, "wb") as f:
        for a in arrays:
            np.save(f, a)
        f.flush()
        os.fsync(f.fileno())
    folder = os.open(os.path.dirname(path), os.O_RDONLY)
    try:
        os.fsync(folder)
    finally:
        os.close(folder)


def load(path, count):
    with open(path, "rb") as f:
        return [np.load(f) for _ in range(count)]


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "/tmp"
    path = os.path.join(folder, "rating-peer-%d.npy" % os.getpid())
    arrays = columns()
    rounds = 15
    saves, durable, loads = [], [], []
    try:
        for _ in range(rounds):
            t0 = time.perf_counter()
            save(path, arrays)
            t1 = time.perf_counter()
            back = load(path, len(arrays))
            t2 = time.perf_counter()
            save_durably(path, arrays)
            t3 = time.perf_counter()
            saves.append(t1 - t0)
            loads.append(t2 - t1)
            durable.append(t3 - t2)
        assert all(np.array_equal(a, b) for a, b in zip(arrays, back))
        size = os.path.getsize(path)
    finally:
        os.remove(path)
    print("%d arrays, %.1f MB" % (len(arrays), size / 1e6))
    print("median of %d rounds: np.save %.1f ms, with fsync %.1f ms, np.load %.1f ms"
          % (rounds, 1e3 * np.median(saves), 1e3 * np.median(durable), 1e3 * np.median(loads)))


if __name__ == "__main__":
    main()
