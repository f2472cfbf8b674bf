"""The desktop program goes on while its script is silent: with the next line not yet written
(standard input open), a change a page's script makes shows on the screen, on the Continuous
Data page and in the Section Geometry dialog, and a close request ends the program.

    quiet_script_test.py <tessaron> <rate_site> <source folder> <registry of the build>

Run under a display of its own (scripts/xvfb-test); exit code 77 (skipped) without xdotool or
ImageMagick's import."""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent))

from deadline import deadline  # noqa: E402
from desktop_driver import (arguments, ScriptedProgram, fail, program_folder,  # noqa: E402
                            send_close_request, stop, wait_for)

READY = ("await new Promise((ok) => { const ready = () => document.body.hasAttribute('data-ready'); "
         "if (ready()) return ok(); new MutationObserver((m, o) => { if (ready()) { o.disconnect(); ok(); } })"
         ".observe(document.body, {attributes: true}); }); ")
# A colour no page shows; each check paints a part of its page in it once the script's answer
# has gone, so that only a loop that runs on after the answer can show it.
MARK = (18, 171, 52)
PAINT = ("setTimeout(() => { document.getElementById('%s').style.background = 'rgb(18, 171, 52)'; }); "
         "return document.querySelectorAll('#%s input, #%s td').length")


def marked_pixels(shot):
    """How many pixels of the screen show MARK."""
    subprocess.run(["import", "-window", "root", shot], check=True)
    histogram = subprocess.run(["convert", shot, "-format", "%c", "histogram:info:-"],
                               capture_output=True, text=True, check=True).stdout
    wanted = "(%d,%d,%d)" % MARK
    return sum(int(line.split(":")[0]) for line in histogram.splitlines()
               if line.split(":", 1)[1].strip().replace(" ", "").startswith(wanted))


def main():
    program, rate_site, source, registry = arguments("quiet script test", "quiet_script_test.py")
    if not shutil.which("import") or not shutil.which("convert"):
        print("quiet script test: ImageMagick is missing: skipped")
        sys.exit(77)
    root = tempfile.mkdtemp(prefix="tessaron-quiet-")
    try:
        work, env = program_folder(root, source, registry)
        app = ScriptedProgram("quiet script test", program, work, env, root)
        shot = os.path.join(root, "shot.png")

        def painted(where, part, what):
            """Marks `part` of the page `where` ("page" or "dialog") and waits, writing no
            further line, until the screen shows it."""
            count = len(app.lines(where + ' js "'))
            app.say('%s js "%s"' % (where, READY + PAINT % (part, part, part)))
            answer = wait_for("the script in " + what,
                              lambda: app.lines(where + ' js "')[count:])[0]
            if answer.endswith("-> 0"):
                fail("%s shows nothing to mark: %s" % (what, answer))
            wait_for("%s to show the script's change while the script is silent" % what,
                     lambda: marked_pixels(shot) > 5000)

        try:
            window = app.main_window()
            app.open_sample_rating(rate_site, source, root, env)
            app.say("command SelectPage ContinuousQ")
            painted("page", "merged", "the Continuous Data page's merged record")
            app.say("command SelectPage Stage-Area")
            app.say("command ShowGeometry")
            painted("dialog", "dimensions", "the Section Geometry dialog")
            app.say("dialog js \"document.getElementById('cancel').click(); return 'cancelled'\"")
            wait_for("the dialog to close", lambda: app.lines("  -> cancelled"))
            # The close box answers with the script still open.
            send_close_request(window)
            try:
                code = app.run.wait(timeout=deadline())
            except subprocess.TimeoutExpired:
                fail("waited %.0f s for a close request to end the program while its script "
                     "is silent" % deadline())
        finally:
            stop(app.run)
        if code != 0:
            fail("the program ended with %d" % code)
        print("quiet script test: passed")
        return 0
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
