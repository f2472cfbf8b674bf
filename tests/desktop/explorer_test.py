"""The Site Explorer on the desktop, driven as a user drives them: with the
mouse on the top pane's buttons and the tree's context menu, and with the keyboard (typing a
name, Enter, Escape, the main window's keys). What the program made is read from the disk.

- "New folder" clicked, a name typed and Enter: the folder and its information file exist.
- Ctrl+N in the new folder, then Escape: nothing is made; Ctrl+N again, a name and Enter:
  the rating and its file exist.
- A right click on the rating offers the pane's commands; "Rename" from it, a name and Enter
  renames the rating's folder.

    explorer_test.py <tessaron> <source folder> <registry of the build>

Run under a display of its own (scripts/xvfb-test); exit code 77 (skipped) without xdotool or
ImageMagick's import."""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

from desktop_driver import (TITLE, begin, close_and_wait, fail, program_folder,  # noqa: E402
                            stop, wait_for, xdotool)


def window_named(name):
    found = xdotool("search", "--onlyvisible", "--name", "^" + name + "$").split()
    return int(found[0]) if found else None


def region_deviation(window, x, y, width, height, root):
    """The standard deviation of the screen's pixels in the rectangle of the window (window
    coordinates): 0 for a blank area."""
    geometry = xdotool("getwindowgeometry", "--shell", window)
    at = dict(line.split("=", 1) for line in geometry.split())
    shot = os.path.join(root, "region.png")
    subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (
        width, height, int(at["X"]) + x, int(at["Y"]) + y), shot], check=True,
        capture_output=True)
    out = subprocess.run(["convert", shot, "-format", "%[fx:standard_deviation]", "info:"],
                         capture_output=True, text=True).stdout
    return float(out or 0)


def main():
    if len(sys.argv) != 4:
        fail("usage: explorer_test.py <tessaron> <source folder> <registry>")
    program, source, registry = sys.argv[1:]
    for tool in ("xdotool", "import", "convert"):
        if not shutil.which(tool):
            print("explorer test: %s is missing: skipped" % tool)
            sys.exit(77)
    root = tempfile.mkdtemp(prefix="tessaron-explorer-")
    try:
        work, env = program_folder(root, source, registry)
        sites = pathlib.Path(work) / "Sites"
        transcript = os.path.join(root, "transcript.txt")
        # An empty script: the program runs on for the user, its transcript reporting the
        # label editors and menus that open.
        with open(os.devnull) as stdin, open(transcript, "w") as stdout:
            run = subprocess.Popen([program, "--script"], cwd=work, env=env, stdin=stdin,
                                   stdout=stdout, stderr=subprocess.DEVNULL)
        begin("explorer test", lambda: print("transcript:\n" + open(transcript).read()))

        def editors_opened():
            lines = open(transcript).read().splitlines()
            return sum(line.startswith('label "') for line in lines)

        def editor(count):
            # The program says so once the editor is open with the keyboard: it starts it at once.
            wait_for("label editor %d to open" % count, lambda: editors_opened() >= count)

        try:
            def frame():
                if run.poll() is not None:
                    fail("the program ended before its window showed")
                return window_named(TITLE)
            window = wait_for("the main window", frame)
            # The top pane's page is drawn: its buttons show.
            wait_for("the Site Explorer's buttons",
                     lambda: region_deviation(window, 0, 0, 190, 60, root) > 0.05)

            # New folder by the mouse, named by the keyboard.
            xdotool("mousemove", "--window", window, 95, 15, "click", 1)
            editor(1)
            xdotool("type", "--delay", 30, "Gauges")
            xdotool("key", "Return")
            wait_for("the new folder", lambda: (sites / "Gauges" / "folder.tqinfo").is_file())

            # A new rating in it by its key: Escape makes nothing, Enter makes it.
            xdotool("key", "ctrl+n")
            editor(2)
            xdotool("key", "Escape")
            xdotool("key", "ctrl+n")
            editor(3)
            made = sorted(p.name for p in (sites / "Gauges").iterdir())
            if made != ["folder.tqinfo"]:
                fail("Escape made %s" % made)
            xdotool("type", "--delay", 30, "Weir")
            xdotool("key", "Return")
            rating = sites / "Gauges" / "Weir" / "rating.tqdata"
            wait_for("the new rating", rating.is_file)

            # The tree's context menu on the rating (the third row): Rename, a name, Enter.
            rows = [72 + 24 * i for i in range(3)]
            shown = len(xdotool("search", "--onlyvisible", "--name", "").split())
            xdotool("mousemove", "--window", window, 120, rows[2], "click", 3)
            wait_for("the context menu", lambda: "menu " in open(transcript).read() and len(
                xdotool("search", "--onlyvisible", "--name", "").split()) > shown)
            for _ in range(4):  # Open, New folder, New rating, Rename
                xdotool("key", "Down")
            xdotool("key", "Return")
            editor(4)
            xdotool("type", "--delay", 30, "Lower Weir")
            xdotool("key", "Return")
            wait_for("the renamed rating",
                     (sites / "Gauges" / "Lower Weir" / "rating.tqdata").is_file)

            code = close_and_wait(run, window)
        finally:
            stop(run)
        if code != 0:
            fail("the program ended with %d" % code)
        print("explorer test: passed")
        return 0
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
