"""Tab and Shift+Tab on the main window with a rating open, pressed with xdotool and read back
through the script channel's "focus" answer:

- Tab from the page's last control goes on to the rating's page tabs, round through the Site
  Explorer (its buttons, the tree, its pages) and the ratings' tabs, and back into the page to
  the control it started from; every stop is a page's control or a tab strip or the tree,
  none an empty window, and none comes twice in one round;
- Shift+Tab goes the same round backwards;
- Ctrl+Tab still switches the page when the keyboard is on the tree.

    tab_order_test.py <tessaron> <rate_site> <source folder> <registry of the build>

Run under a display of its own (scripts/xvfb-test); exit code 77 (skipped) without xdotool."""
import pathlib
import shutil
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent))

from desktop_driver import (arguments, ScriptedProgram, close_and_wait, fail,  # noqa: E402
                            program_folder, stop, wait_for, xdotool)

# Focuses the page's last control that Tab reaches and answers how "focus" names it.
LAST_CONTROL = ('page js "const all = [...document.querySelectorAll(\'a[href], button, input, '
                'select, textarea\')].filter((e) => !e.disabled && e.getClientRects().length); '
                'all[all.length - 1].focus(); return all.length"')
MOST_STOPS = 200  # far more than the window has: a round longer than this never ends


def main():
    program, rate_site, source, registry = arguments("tab order test", "tab_order_test.py")
    root = tempfile.mkdtemp(prefix="tessaron-tabs-")
    try:
        work, env = program_folder(root, source, registry)
        app = ScriptedProgram("tab order test", program, work, env, root)
        say, lines = app.say, app.lines

        def focus():
            """Where the keyboard is now, as the program answers "focus"."""
            count = len(lines("focus -> "))
            say("focus")
            return wait_for("the focus answer", lambda: lines("focus -> ")[count:])[0]

        def press(key, before):
            """Presses `key` and answers where the keyboard went from `before`."""
            xdotool("key", key)

            def moved():
                now = focus()
                return now if now != before else None
            return wait_for("%s to move the keyboard from %s" % (key, before), moved)

        def round_from(start, key):
            stops = []
            while not stops or stops[-1] != start:
                stops.append(press(key, stops[-1] if stops else start))
                if len(stops) > MOST_STOPS or stops.count(stops[-1]) > 1:
                    fail("%s goes round %s without coming back to %s" % (key, stops, start))
            return stops

        try:
            window = app.main_window()
            app.open_sample_rating(rate_site, source, root, env)
            xdotool("windowfocus", "--sync", window)
            # The opened rating has the keyboard; Ctrl+Tab shows its next page, with controls.
            wait_for("the rating's page to have the keyboard",
                     lambda: focus().startswith('page "QuickStart.htm'))
            xdotool("key", "ctrl+Tab")
            wait_for("Ctrl+Tab to show Site Information",
                     lambda: focus().startswith('page "SiteInformation.htm'))
            say(LAST_CONTROL)
            wait_for("the page's last control", lambda: lines('page js "const all'))
            start = focus()

            forward = round_from(start, "Tab")
            if not forward[0].startswith('tabs "Step 1'):
                fail("Tab from the page's last control went to %s, not its page tabs"
                     % forward[0])
            kinds = {stop.split(" ", 1)[0] for stop in forward}
            if kinds != {"page", "tabs", "tree"}:
                fail("Tab stops on %s: not only pages' controls, tab strips and the tree"
                     % forward)
            for wanted in ('page "SiteExplorer.htm ', "tree ", 'tabs "Sample Creek"'):
                if not any(stop.startswith(wanted) for stop in forward):
                    fail("Tab never reaches %s: %s" % (wanted, forward))

            backward = round_from(start, "shift+Tab")
            if backward != forward[-2::-1] + [start]:
                fail("Shift+Tab goes %s, not Tab's round %s backwards" % (backward, forward))

            # The page keys switch pages wherever the keyboard is.
            tree = next(stop for stop in forward if stop.startswith("tree "))
            now = start
            while now != tree:
                now = press("Tab", now)
            xdotool("key", "ctrl+Tab")
            before = len(lines('page js "return location'))
            say('page js "return location.pathname.split(\'/\').pop()"')
            wait_for("Ctrl+Tab on the tree to show the next page",
                     lambda: lines('page js "return location')[before:])
            shown = lines('page js "return location')[before]
            if not shown.endswith('-> "Stage-Area.htm"'):
                fail("Ctrl+Tab on the tree showed %s" % shown)
            code = close_and_wait(app.run, window)
        finally:
            stop(app.run)
        if code != 0:
            fail("the program ended with %d" % code)
        print("tab order test: passed")
        return 0
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
