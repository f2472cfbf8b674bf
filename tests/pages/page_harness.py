"""What the page tests share: one browser on a copy of the program's Resources folder
(named by PAGES_RESOURCES) whose bridge.js is the stub answering from fixtures.json."""

import atexit
import json
import os
import pathlib
import shutil
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

import webdriver  # noqa: E402

SECTIONS = ("Messages", "Warnings", "Errors")
# The language files the stub's "Language" offers: English, and a second one that a page
# asks for with the query parameter "lang".
LANGUAGES = {"English": HERE.parent.parent / "app/shell/data/English.xml",
             "Francais": HERE / "Francais.xml"}


# The pages in English units, their columns holding values in their storage units.
ENGLISH_FIXTURES = json.loads((HERE / "english_fixtures.json").read_text())


def all_texts(path):
    """A language file's texts as the program's "Language" AllTexts answers them: by
    section, the first element of a name counting."""
    root = ET.parse(path).getroot()
    def texts(elements):
        out = {}
        for e in elements:
            out.setdefault(e.tag, "".join(e.itertext()))
        return out
    result = {"Texts": texts(e for e in root if e.tag not in SECTIONS)}
    for section in SECTIONS:
        result[section] = texts(e for s in root.findall(section)[:1] for e in s)
    return json.dumps(result)


class PageCase(unittest.TestCase):
    """A browser on a copy of Resources whose bridge.js is the stub."""

    browser = None
    root = None

    @classmethod
    def setUpClass(cls):
        if PageCase.browser is None:  # one browser and one copy for every test class
            folder = tempfile.mkdtemp(prefix="pages-")
            atexit.register(shutil.rmtree, folder, ignore_errors=True)
            root = pathlib.Path(folder) / "Resources"
            shutil.copytree(os.environ["PAGES_RESOURCES"], root,
                            ignore=shutil.ignore_patterns("bridge.js"))
            fixtures = json.loads((HERE / "fixtures.json").read_text())
            fixtures.update(ENGLISH_FIXTURES)
            stub = (HERE / "stub_bridge.js").read_text()
            languages = {name: all_texts(path) for name, path in LANGUAGES.items()}
            (root / "bridge.js").write_text(
                "window.__FIXTURES = %s;\nwindow.__LANGUAGES = %s;\n%s"
                % (json.dumps(fixtures), json.dumps(languages), stub))
            PageCase.root = root
            PageCase.browser = webdriver.Browser()
            atexit.register(PageCase.browser.close)

    # ---- acting on the page ----
    def open(self, page):
        path, _, query = page.partition("?")
        self.browser.navigate((self.root / path).as_uri() + ("?" + query if query else ""))
        ready = self.browser.execute_async(
            "const limit = arguments[0], done = arguments[1], t0 = Date.now();"
            "(function wait() {"
            "  if (document.body && document.body.dataset.ready) done(true);"
            "  else if (Date.now() - t0 > limit) done(false); else setTimeout(wait, 10);"
            "})();", int(self.browser.wait * 1000))
        self.assertTrue(ready, "waited %.0f s for %s to finish starting" % (self.browser.wait, page))

    def settle(self):
        self.browser.execute_async("setTimeout(arguments[0], 0)")

    def js(self, script, *args):
        return self.browser.execute(script, *args)

    def click(self, selector):
        """Clicks as a DOM event, then lets the page's promises settle."""
        found = self.browser.execute_async(
            "const done = arguments[arguments.length - 1];"
            "const e = document.querySelector(arguments[0]);"
            "if (!e) { done(false); return; } e.click(); setTimeout(() => done(true), 0);", selector)
        self.assertTrue(found, "no " + selector)

    def enter(self, selector, value):
        """Types `value` into a field (a checkbox takes a boolean), firing input and change."""
        found = self.browser.execute_async(
            "const done = arguments[arguments.length - 1];"
            "const e = document.querySelector(arguments[0]); if (!e) { done(false); return; }"
            "if (e.type === 'checkbox') e.checked = arguments[1]; else e.value = arguments[1];"
            "e.dispatchEvent(new Event('input', {bubbles: true}));"
            "e.dispatchEvent(new Event('change', {bubbles: true}));"
            "setTimeout(() => done(true), 0);", selector, value)
        self.assertTrue(found, "no " + selector)

    def text(self, selector="body"):
        return self.js("const e = document.querySelector(arguments[0]);"
                       "return e ? e.textContent : null;", selector)

    def texts(self, selector):
        return self.js("return [...document.querySelectorAll(arguments[0])]"
                       ".map(e => e.textContent.trim());", selector)

    def rows(self, selector):
        """The cell texts of each body row of a table."""
        return self.js("return [...document.querySelectorAll(arguments[0] + ' tbody tr')]"
                       ".map(r => [...r.cells].map(c => c.textContent.trim()));", selector)

    def log(self):
        return self.js("return window.__log;")

    def commands(self):
        """The commands run, each as [name, parameters...]."""
        return [e["args"] for e in self.log() if e["member"] == "Execute"]

    def puts(self):
        return [[e["object"], e["member"]] + e["args"] for e in self.log() if e["op"] == "put"]

    def calls(self, member):
        return [[e["object"]] + e["args"] for e in self.log()
                if e["op"] == "call" and e["member"] == member]

    def answer(self):
        return self.js("return window.__answer === undefined ? 'none' : window.__answer;")

    def clear_log(self):
        self.js("window.__log.length = 0;")

    def assertClean(self):
        errors = self.js("return window.__errors;")
        self.assertEqual(errors, [], "uncaught errors")
        status = self.js("const s = document.getElementById('status');"
                         "return s && s.classList.contains('error') ? s.textContent : '';")
        self.assertEqual(status, "", "the page reported a failure")
