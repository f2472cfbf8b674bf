"""How long a test waits for an event it needs before it fails, as the C++ tests wait
(testing/deadline.h): 60 seconds times TESSARON_DEADLINE_SCALE, which a loaded machine or CI
may raise (1 when it is unset or no positive number)."""

import os


def deadline():
    """The deadline of one wait, in seconds."""
    try:
        scale = float(os.environ.get("TESSARON_DEADLINE_SCALE", "1"))
    except ValueError:
        scale = 1.0
    if not 0 < scale < 1000:
        scale = 1.0
    return 60.0 * scale
