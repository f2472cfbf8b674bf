"""The Site Explorer on the desktop with a folder linked in from outside the site folder (a
shared drive): the start shows the link as a folder without walking it; a click on it opens
it and shows the rating behind it, on which the tree's context menu then acts (its Rename
opens the label editor on that rating; Escape leaves it as it was).

    explorer_link_test.py <tessaron> <rate_site> <source folder> <registry of the build>

Run under a display of its own (scripts/xvfb-test); exit code 77 (skipped) without xdotool or
ImageMagick's import.
With TESSARON_SCREENSHOT set, the screen with the opened link is saved there."""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

from desktop_driver import (TITLE, arguments, begin, close_and_wait, fail,  # noqa: E402
                            program_folder, stop, wait_for, xdotool)
from explorer_test import region_deviation, window_named  # noqa: E402

# The tree's rows in the main window: below the 60 pixels of the top pane, 24 pixels each.
ROWS = [72 + 24 * i for i in range(4)]


def main():
    program, rate_site, source, registry = arguments("explorer link test",
                                                     "explorer_link_test.py")
    for tool in ("import", "convert"):
        if not shutil.which(tool):
            print("explorer link test: %s is missing: skipped" % tool)
            sys.exit(77)
    root = tempfile.mkdtemp(prefix="tessaron-explorer-link-")
    try:
        work, env = program_folder(root, source, registry)
        shared = os.path.join(root, "shared")
        subprocess.run([rate_site, os.path.join(source, "examples/site"), shared], env=env,
                       check=True, capture_output=True)
        sites = pathlib.Path(work) / "Sites"
        sites.mkdir()
        (sites / "Shared").symlink_to(shared, target_is_directory=True)

        transcript = os.path.join(root, "transcript.txt")
        # An empty script: the program runs on for the user, its transcript reporting the
        # label editors and menus that open.
        with open(os.devnull) as stdin, open(transcript, "w") as stdout:
            run = subprocess.Popen([program, "--script"], cwd=work, env=env, stdin=stdin,
                                   stdout=stdout, stderr=subprocess.DEVNULL)
        begin("explorer link test", lambda: print("transcript:\n" + open(transcript).read()))

        def lines(lead):
            return [line for line in open(transcript).read().splitlines()
                    if line.startswith(lead)]

        try:
            def frame():
                if run.poll() is not None:
                    fail("the program ended before its window showed")
                return window_named(TITLE)
            window = wait_for("the main window", frame)
            wait_for("the Site Explorer's buttons",
                     lambda: region_deviation(window, 0, 0, 190, 60, root) > 0.05)
            # The link, the root's only child, opens by a click and shows the rating inside.
            xdotool("mousemove", "--window", window, 60, ROWS[1], "click", 1)
            shown = len(xdotool("search", "--onlyvisible", "--name", "").split())
            xdotool("mousemove", "--window", window, 120, ROWS[2], "click", 3)
            wait_for("the context menu", lambda: lines("menu ") and len(
                xdotool("search", "--onlyvisible", "--name", "").split()) > shown)
            for _ in range(4):  # Open, New folder, New rating, Rename
                xdotool("key", "Down")
            xdotool("key", "Return")
            wait_for("the label editor", lambda: lines('label "'))
            if not lines('label "Sample Creek"'):
                fail("the editor opened on %s, not on the rating behind the link" %
                     lines('label "'))
            shot = os.environ.get("TESSARON_SCREENSHOT")
            if shot:
                subprocess.run(["import", "-window", "root", shot], check=True)
            xdotool("key", "Escape")
            if not (pathlib.Path(shared) / "Sample Creek" / "rating.tqdata").is_file():
                fail("the rating behind the link is gone")
            code = close_and_wait(run, window)
        finally:
            stop(run)
        if code != 0:
            fail("the program ended with %d" % code)
        print("explorer link test: passed")
        return 0
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
