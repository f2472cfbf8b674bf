"""The desktop program on a 1024 x 700 screen, driven by the keyboard (xdotool) with a rating
open, its script channel fed as the test goes:

- the file chooser of an import opens within the screen and Escape cancels it;
- Ctrl+Page Up from the first page shows the last (Analysis), whose tab the strip scrolls to,
  and Ctrl+Tab goes on round to the first.

    small_screen_test.py <tessaron> <rate_site> <source folder> <registry of the build>

Run under a display of its own with a 1024 x 700 screen (scripts/xvfb-test with
TESSARON_XVFB_SCREEN=1024x700x24); exit code 77 (skipped) without xdotool."""
import pathlib
import shutil
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent))

from desktop_driver import (arguments, ScriptedProgram, close_and_wait, fail,  # noqa: E402
                            program_folder, stop, xdotool, wait_for)

SCREEN = (1024, 700)


def visible(name):
    return [int(w) for w in xdotool("search", "--onlyvisible", "--name", name).split()]


def geometry(window):
    at = dict(line.split("=", 1) for line in xdotool("getwindowgeometry", "--shell",
                                                     window).split())
    return int(at["X"]), int(at["Y"]), int(at["WIDTH"]), int(at["HEIGHT"])


def within_screen(what, window):
    """Waits until `window` lies within the screen: the program fits it there once it is
    mapped, and the X server moves it a moment later."""
    def fits():
        x, y, width, height = geometry(window)
        return x >= 0 and y >= 0 and x + width <= SCREEN[0] and y + height <= SCREEN[1]
    wait_for("%s to lie within the %dx%d screen" % (what, *SCREEN), fits)


def main():
    program, rate_site, source, registry = arguments("small screen test", "small_screen_test.py")
    root = tempfile.mkdtemp(prefix="tessaron-small-")
    try:
        work, env = program_folder(root, source, registry)
        app = ScriptedProgram("small screen test", program, work, env, root)
        say, run = app.say, app.run

        def said(text, count=1):
            return lambda: app.text().count(text) >= count

        try:
            window = app.main_window()
            app.open_sample_rating(rate_site, source, root, env)

            # The file chooser of an import fits the screen; Escape cancels it.
            say("command OpenFile InstantaneousQ")
            chooser = wait_for("the file chooser", lambda: visible("^Select file"))[0]
            within_screen("the file chooser", chooser)
            xdotool("windowfocus", "--sync", chooser)
            xdotool("key", "Escape")
            wait_for("Escape to cancel the file chooser", said("-> cancelled"))

            # The page keys: round from the first page to the last and back.
            page = ('page js "return location.pathname.split(\'/\').pop()"')
            for key, shown in (("ctrl+Prior", "Analysis.htm"), ("ctrl+Tab", "QuickStart.htm")):
                xdotool("windowfocus", "--sync", window)
                xdotool("key", key)
                before = app.text().count('-> "%s"' % shown)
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
