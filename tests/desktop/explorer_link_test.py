"""The Site Explorer on the desktop with a folder linked in from outside the site folder (a
shared drive): the start shows the link as a folder without walking it; a click on it opens
it and shows the rating behind it, on which the tree's context menu then acts (its Rename
opens the label editor on that rating, Escape leaves it as it was).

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

from desktop_driver import (ScriptedProgram, arguments, close_and_wait, fail,  # noqa: E402
                            program_folder, stop, wait_for, xdotool)
from explorer_test import region_deviation  # noqa: E402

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

        run = ScriptedProgram("explorer link test", program, work, env, root)
        try:
            window = run.main_window()
            wait_for("the Site Explorer's buttons",
                     lambda: region_deviation(window, 0, 0, 190, 60, root) > 0.05)
            # The link, the root's only child, opens by a click and shows the rating inside.
            xdotool("mousemove", "--window", window, 60, ROWS[1], "click", 1)
            shown = len(xdotool("search", "--onlyvisible", "--name", "").split())
            xdotool("mousemove", "--window", window, 120, ROWS[2], "click", 3)
            wait_for("the context menu", lambda: run.lines("menu ") and len(
                xdotool("search", "--onlyvisible", "--name", "").split()) > shown)
            for _ in range(4):  # Open, New folder, New rating, Rename
                xdotool("key", "Down")
            xdotool("key", "Return")
            wait_for("the label editor", lambda: run.lines('label "'))
            if not run.lines('label "Sample Creek"'):
                fail("the editor opened on %s, not on the rating behind the link" %
                     run.lines('label "'))
            shot = os.environ.get("TESSARON_SCREENSHOT")
            if shot:
                subprocess.run(["import", "-window", "root", shot], check=True)
            xdotool("key", "Escape")
            wait_for("the editor to close", lambda: run.lines('label "Sample Creek" -> cancelled'))
            if not (pathlib.Path(shared) / "Sample Creek" / "rating.tqdata").is_file():
                fail("the rating behind the link is gone")
            code = close_and_wait(run.run, window)
        finally:
            stop(run.run)
        if code != 0:
            fail("the program ended with %d" % code)
        print("explorer link test: passed")
        return 0
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
