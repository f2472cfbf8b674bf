"""The program's pages driven in WebKit: each page with a stub bridge answering from
fixtures.json and recording what the page does, one browser session for all of them.

Run: page_test.py <Resources folder> [unittest arguments]. Starts its own X server with
xvfb-run -a; answers 77 (skipped) where xvfb-run or WebKit's driver is missing."""

import os
import pathlib
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

import webdriver  # noqa: E402
from page_harness import PageCase  # noqa: E402

SKIP = 77


class ViewTest(PageCase):
    def test_start_page_shows_the_program_and_runs_its_commands(self):
        self.open("Views/Start.htm")
        self.assertEqual(self.text("#product"), "Kestrin Tessaron")
        self.assertIn("1.21", self.text("#version"))
        cases = [("#open", "SiteWindowOpenSelectedItem"), ("#new-folder", "SiteWindowAddFolder"),
                 ("#new-rating", "SiteWindowAddData"), ("#tutorial", "ShowTutorial"),
                 ("#settings", "ShowSettingsDialog"), ("#display", "ShowDisplayDialog"),
                 ("#help", "ShowHelp"), ("#about", "HelpAbout")]
        for selector, command in cases:
            with self.subTest(selector):
                self.clear_log()
                self.click(selector)
                self.assertEqual(self.commands(), [[command]])
        self.assertClean()


def main():
    if len(sys.argv) < 2:
        print("usage: page_test.py <Resources folder> [unittest arguments]")
        return 2
    missing = webdriver.driver_missing()
    if not os.environ.get("DISPLAY") and not missing and not shutil.which("xvfb-run"):
        missing = "xvfb-run is not installed"
    if missing:
        print("skipped:", missing)
        return SKIP
    if not os.environ.get("DISPLAY"):
        return subprocess.call(["xvfb-run", "-a", sys.executable] + sys.argv)
    os.environ["PAGES_RESOURCES"] = str(pathlib.Path(sys.argv[1]).resolve())
    program = unittest.main(argv=[sys.argv[0]] + sys.argv[2:], exit=False)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
