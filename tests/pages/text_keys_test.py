"""Every text key the pages use is in the English language file: the keys of data-text
attributes (plain texts) and of Page.text and Page.message calls written with a literal key
(Page.message's keys in a message section).

Run: text_keys_test.py <Resources folder> <English.xml>"""

import pathlib
import re
import sys
import unittest
import xml.etree.ElementTree as ET

SECTIONS = ("Messages", "Warnings", "Errors")
ATTRIBUTE = re.compile(r'data-text(?:-title|-placeholder)?="([^"]*)"')
# Page.text("Key", ...) in the pages; text("Key", ...) inside tessaron.js itself.
TEXT_CALL = re.compile(r'(?:\bPage\.|(?<![\w.]))text\(\s*"([^"]*)"')
MESSAGE_CALL = re.compile(r'(?:\bPage\.|(?<![\w.]))message\(\s*"([^"]*)"')


class TextKeysTest(unittest.TestCase):
    resources = None
    english = None

    def setUp(self):
        root = ET.parse(self.english).getroot()
        self.plain = {e.tag for e in root if e.tag not in SECTIONS}
        self.messages = {e.tag for s in SECTIONS for section in root.findall(s) for e in section}

    def uses(self):
        """(file, kind, key) of every key written in the pages and their scripts."""
        for path in sorted(pathlib.Path(self.resources).rglob("*")):
            if path.suffix not in (".htm", ".js"):
                continue
            source = path.read_text()
            name = str(path.relative_to(self.resources))
            for key in ATTRIBUTE.findall(source) + TEXT_CALL.findall(source):
                yield name, "plain", key
            for key in MESSAGE_CALL.findall(source):
                yield name, "message", key

    def test_every_key_the_pages_use_is_in_the_english_file(self):
        uses = list(self.uses())
        self.assertTrue(any(kind == "plain" for _, kind, _ in uses))
        self.assertTrue(any(kind == "message" for _, kind, _ in uses))
        missing = sorted({(name, kind, key) for name, kind, key in uses
                          if key not in (self.plain if kind == "plain" else self.messages)})
        self.assertEqual(missing, [])


if __name__ == "__main__":
    TextKeysTest.resources, TextKeysTest.english = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
