"""The desktop program on a 1024 x 700 screen, driven by the keyboard (xdotool) with a rating
open, its script channel fed as the test goes:

- the file chooser of an import opens within the screen and Escape cancels it;
- Ctrl+Page Up from the first page shows the last (Analysis), whose tab the strip scrolls to,
  and Ctrl+Tab goes on round to the first.

    small_screen_test.py <tessaron> <rate_site> <source folder> <registry of the build>

Run under a display of its own with a 1024 x 700 screen (scripts/xvfb-test with
TESSARON_XVFB_SCREEN=1024x700x24); exit code 77 (skipped) without xdotool."""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent))

from desktop_driver import (TITLE, begin, close_and_wait, fail, program_folder,  # noqa: E402
                            stop, xdotool, wait_for)

SCREEN = (1024, 700)


def visible(name):
    return [int(w) for w in xdotool("search", "--onlyvisible", "--name", name).split()]


def geometry(window):
    at = dict(line.split("=", 1) for line in xdotool("getwindowgeometry", "--shell",
                                                     window).split())
    return int(at["X"]), int(at["Y"]), int(at["WIDTH"]), int(at["HEIGHT"])


class Placed:
    """Whether a window lies within the screen; as text, where it was seen last."""

    def __init__(self, what, window):
        self.what, self.window, self.seen = what, window, None

    def __call__(self):
        self.seen = geometry(self.window)
        x, y, width, height = self.seen
        return x >= 0 and y >= 0 and x + width <= SCREEN[0] and y + height <= SCREEN[1]

    def __str__(self):
        return "%s to lie within the %dx%d screen (seen last at %s)" % (self.what, *SCREEN,
                                                                     self.seen)


def main():
    if len(sys.argv) != 5:
        fail("usage: small_screen_test.py <tessaron> <rate_site> <source folder> <registry>")
    program, rate_site, source, registry = sys.argv[1:]
    if not shutil.which("xdotool"):
        print("small screen test: xdotool is missing: skipped")
        sys.exit(77)
    root = tempfile.mkdtemp(prefix="tessaron-small-")
    try:
        work, env = program_folder(root, source, registry)
        site = os.path.join(root, "site")
        subprocess.run([rate_site, os.path.join(source, "examples/site"), site], env=env,
                       check=True, capture_output=True)
        rating = os.path.join(site, "Sample Creek", "rating.tqdata")
        transcript = os.path.join(root, "transcript.txt")
        begin("small screen test", lambda: print("transcript:\n" + open(transcript).read()))
        with open(transcript, "w") as stdout:
            run = subprocess.Popen([program, "--script"], cwd=work, env=env,
                                   stdin=subprocess.PIPE, stdout=stdout,
                                   stderr=subprocess.DEVNULL, text=True)

        def say(line):
            run.stdin.write(line + "\n")
            run.stdin.flush()

        def said(text, count=1):
            return lambda: open(transcript).read().count(text) >= count

        try:
            def frame():
                if run.poll() is not None:
                    fail("the program ended before its window showed")
                found = visible("^" + TITLE + "$")
                return found[0] if found else None
            window = wait_for("the main window", frame)
            say('command OpenDataSession "%s"' % rating)
            wait_for("the rating to open", said("  -> done"))

            # The file chooser of an import fits the screen; Escape cancels it.
            say("command OpenFile InstantaneousQ")
            chooser = wait_for("the file chooser", lambda: visible("^Select file"))[0]
            # GTK gives the chooser a size of its own when it shows; the program fits it then.
            placed = Placed("the file chooser", chooser)
            wait_for(placed, placed)
            xdotool("windowfocus", "--sync", chooser)
            xdotool("key", "Escape")
            wait_for("Escape to cancel the file chooser", said("-> cancelled"))

            # The page keys: round from the first page to the last and back.
            page = ('page js "return location.pathname.split(\'/\').pop()"')
            for key, shown in (("ctrl+Prior", "Analysis.htm"), ("ctrl+Tab", "QuickStart.htm")):
                xdotool("windowfocus", "--sync", window)
                xdotool("key", key)
                before = open(transcript).read().count('-> "%s"' % shown)
                say(page)
                wait_for("%s to show %s" % (key, shown), said('-> "%s"' % shown, before + 1))
            code = close_and_wait(run, window)
        finally:
            stop(run)
        if code != 0:
            fail("the program ended with %d" % code)
        print("small screen test: passed")
        return 0
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
