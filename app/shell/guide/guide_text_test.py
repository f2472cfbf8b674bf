"""The QuickStart guide's text against the English language file: it names each page of a
rating by the caption its tab shows, never by the page's own name where the two differ, and
says that a new rating opens by itself.

Run: guide_text_test.py <QuickStart.txt> <English.xml>"""

import re
import sys
import unittest
import xml.etree.ElementTree as ET

# The pages of a rating: the page's own name and the key of its tab's caption.
PAGES = [("QuickStart", "StartHere"), ("SiteInformation", "SiteInformation"),
         ("Stage-Area", "StageArea"), ("ContinuousQ", "ContinuousQ"),
         ("InstantaneousQ", "InstantaneousQ"), ("Analysis", "Analysis")]


class GuideTextTest(unittest.TestCase):
    guide = None
    english = None

    def setUp(self):
        with open(self.guide, encoding="utf-8") as f:
            self.text = f.read()
        root = ET.parse(self.english).getroot()
        self.captions = {name: root.findtext(key) for name, key in PAGES}

    def test_pages_are_named_by_their_tab_captions(self):
        for name, caption in self.captions.items():
            with self.subTest(page=name):
                self.assertTrue(caption)
                self.assertTrue(caption + " page" in self.text, "no %r" % (caption + " page"))
                if caption != name:
                    self.assertFalse(name + " page" in self.text, "%r" % (name + " page"))

    def test_a_new_rating_is_said_to_open_by_itself(self):
        sentence = re.search(r"[^.]*\bNew rating\b[^.]*\.", self.text)
        self.assertIsNotNone(sentence)
        self.assertRegex(sentence.group(0), r"\bnew rating opens\b")


if __name__ == "__main__":
    GuideTextTest.guide, GuideTextTest.english = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
