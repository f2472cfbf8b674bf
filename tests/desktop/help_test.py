"""Help on the desktop with a viewer that fails: the desktop's opener (a fake xdg-open first on
PATH that records its arguments and exits 1) is started with the guide's path as its one
argument, and the box says that the viewer did not show the guide, naming it, not that the
file cannot be opened.

    help_test.py <tessaron> <rate_site> <source folder> <registry of the build>

Run under a display of its own (scripts/xvfb-test); exit code 77 (skipped) without xdotool."""
import os
import pathlib
import shutil
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent))

from desktop_driver import (arguments, ScriptedProgram, close_and_wait, fail,  # noqa: E402
                            program_folder, stop, wait_for)


def main():
    program, _, source, registry = arguments("help test", "help_test.py")
    root = tempfile.mkdtemp(prefix="tessaron-help-")
    try:
        work, env = program_folder(root, source, registry)
        guide = os.path.join(work, "QuickStart.pdf")
        with open(guide, "w") as f:
            f.write("%PDF-1.4\n")
        viewer = os.path.join(root, "bin")
        os.makedirs(viewer)
        asked = os.path.join(root, "asked.txt")
        with open(os.path.join(viewer, "xdg-open"), "w") as f:
            f.write('#!/bin/sh\nfor a in "$@"; do printf "[%%s]" "$a"; done >> "%s"\nexit 1\n'
                    % asked)
        os.chmod(os.path.join(viewer, "xdg-open"), 0o755)
        env["PATH"] = viewer + os.pathsep + env.get("PATH", "")
        app = ScriptedProgram("help test", program, work, env, root)
        try:
            window = app.main_window()
            app.say("answer box ok")
            app.say("command ShowHelp")
            boxes = wait_for("the box of the failed viewer", lambda: app.lines("box "))
            expected = ('"Error" "The guide %s could not be shown by the desktop\'s viewer." -> ok'
                        % guide)
            if boxes != [expected]:
                fail("the boxes are %r, not [%r]" % (boxes, expected))
            if open(asked).read() != "[%s]" % guide:
                fail("the viewer was asked %r" % open(asked).read())
            code = close_and_wait(app.run, window)
        finally:
            stop(app.run)
        if code != 0:
            fail("the program ended with %d" % code)
        print("help test: passed")
        return 0
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
