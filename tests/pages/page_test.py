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
from page_harness import ENGLISH_FIXTURES, PageCase  # noqa: E402

SKIP = 77


class EveryPageTest(PageCase):
    def test_every_page_starts_with_its_objects_and_without_failing(self):
        pages = sorted(str(p.relative_to(self.root)) for p in self.root.rglob("*.htm"))
        self.assertGreaterEqual(len(pages), 27)
        for page in pages:
            with self.subTest(page):
                self.open(page)
                self.assertClean()

    def test_a_page_without_its_objects_reports_it_and_a_dialog_can_still_be_cancelled(self):
        pages = sorted(str(p.relative_to(self.root)) for p in self.root.rglob("*.htm"))
        for page in pages:
            with self.subTest(page):
                self.open(page + "?bare")
                self.assertEqual(self.js("return window.__errors;"), [], "uncaught errors")
                if page == "Views/Analysis.htm":
                    self.assertIn("no object", self.text("#status"))
                if self.js("return !!document.getElementById('cancel')"):
                    self.click("#cancel")
                    self.assertIs(self.answer(), False)


def item(collection, *path):
    """The value at a path of names in a dumped collection (None when missing)."""
    for name in path:
        found = [v for k, v in collection["items"] if k == name]
        if not found:
            return None
        collection = found[0]
    return collection


def put(collection, path, value):
    """Writes the value at a path of names in a dumped collection as the pages do: children
    made when missing, the first value of the name replaced in place, else one added at the
    end."""
    *parents, name = path
    for parent in parents:
        found = [v for k, v in collection["items"] if k == parent]
        if not found:
            found = [{"$type": "Collection", "items": []}]
            collection["items"].append([parent, found[0]])
        collection = found[0]
    for entry in collection["items"]:
        if entry[0] == name and not (isinstance(entry[1], dict) and "$type" in entry[1]):
            entry[1] = value
            return
    collection["items"].append([name, value])


class DialogTest(PageCase):
    """Each dialog: OK answers TRUE with exactly its edits, Cancel FALSE with none."""

    def tearDown(self):
        self.assertClean()

    def check(self, page, objects, edit, change):
        """Opens `page` twice, making the edits each time: Cancel leaves `objects` as they
        were; OK leaves them as `change` (dumps by name -> None) makes them."""
        for button in ["#cancel", "#ok"]:
            with self.subTest(page=page, button=button):
                self.open(page)
                before = {name: self.js("return __dump(arguments[0])", name) for name in objects}
                edit()
                self.click(button)
                self.assertEqual(self.answer(), button == "#ok")
                after = {name: self.js("return __dump(arguments[0])", name) for name in objects}
                if button == "#ok":
                    change(before)
                self.assertEqual(after, before)

    def test_about_shows_the_program_and_answers(self):
        self.open("Dialogs/About.htm")
        self.assertEqual(self.text("#product"), "Kestrin Tessaron")
        self.click("#ok")
        self.assertIs(self.answer(), True)

    def test_text_input_edits_the_text_only(self):
        def edit():
            self.enter("#text", "Spring 2007")
        def change(s):
            put(s["Collection"], ["Text"], "Spring 2007")
        self.check("Dialogs/TextInput.htm", ["Collection"], edit, change)
        self.assertEqual(self.text("#caption"), "Rename Source Data")
        self.assertEqual(self.js("return document.getElementById('text').tagName"), "INPUT")
        self.open("Dialogs/TextInput.htm?multiline")
        self.assertEqual(self.js("return document.getElementById('text').tagName"), "TEXTAREA")

    def test_enter_answers_ok_and_escape_cancels_but_not_inside_a_text_area(self):
        key = ("const e = new KeyboardEvent('keydown', {key: arguments[1], bubbles: true,"
               " cancelable: true}); document.querySelector(arguments[0]).dispatchEvent(e);")
        for page, target, pressed, answer in [
                ("Dialogs/TextInput.htm", "#text", "Enter", True),
                ("Dialogs/TextInput.htm", "#text", "Escape", False),
                ("Dialogs/TextInput.htm?multiline", "#text", "Enter", "none"),
                ("Dialogs/TextInput.htm?multiline", "#text", "Escape", False),
                ("Dialogs/About.htm", "body", "Enter", True)]:
            with self.subTest(page=page, key=pressed):
                self.open(page)
                self.js(key, target, pressed)
                self.settle()
                self.assertEqual(self.answer(), answer)

    def test_site_information_edits_the_changed_fields(self):
        def edit():
            self.enter("#field-Location", "Above the weir")
        def change(s):
            put(s["Settings"], ["DisplayInformation", "Location"], "Above the weir")
        self.check("Dialogs/SiteInformation.htm", ["Settings"], edit, change)
        # A rating without site information gets it on OK, and only then.
        def edit_new():
            self.enter("#field-Name", "New Creek")
        def change_new(s):
            put(s["Settings"], ["DisplayInformation", "Name"], "New Creek")
        self.check("Dialogs/SiteInformation.htm?new", ["Settings"], edit_new, change_new)

    def test_program_settings_edit_the_site_folder_and_select_a_language(self):
        def edit():
            self.enter("#field-SitePath", "/data/Other")
        def change(s):
            put(s["Application"]["props"]["Settings"], ["Paths", "SitePath"], "/data/Other")
        self.check("Dialogs/AppSettings.htm", ["Application"], edit, change)
        self.assertEqual(self.commands(), [])  # the language stayed
        self.assertEqual(self.texts("#language option"), ["English", "Francais"])
        self.assertEqual(self.js("return document.getElementById('language').value"), "English")
        for button, commands in [("#cancel", []), ("#ok", [["SelectLanguage", "Francais"]])]:
            with self.subTest(button):
                self.open("Dialogs/AppSettings.htm")
                self.enter("#language", "Francais")
                self.click(button)
                self.assertEqual(self.commands(), commands)
                self.assertEqual(self.answer(), button == "#ok")
        self.open("Dialogs/AppSettings.htm?lang=Francais")
        self.assertEqual(self.texts("label"), ["Dossier des sites", "Langue"])
        self.assertEqual(self.text("#cancel"), "Annuler")

    def test_display_settings_edit_the_unit_system_and_the_columns(self):
        def edit():
            self.enter("#unit-system", "0")
            self.enter("tr[data-column='Stage'] .unit", "ft")
            self.enter("tr[data-column='TotalDischarge'] .decimals", "3")
        def change(s):
            s["Application"]["props"]["UnitSystem"] = 0
            columns = item(s["Application"]["props"]["Settings"], "Columns")
            put(columns, ["Stage", "DisplayUnit"], "ft")
            put(columns, ["TotalDischarge", "Decimals"], 3)
        self.check("Dialogs/DisplaySettings.htm", ["Application"], edit, change)
        self.open("Dialogs/DisplaySettings.htm")
        self.enter("tr[data-column='Stage'] .decimals", "-1")
        self.click("#ok")
        self.assertEqual(self.answer(), "none")  # refused: the dialog stays open
        self.assertIn("Decimals", self.text("#status"))
        self.js("document.getElementById('status').classList.remove('error')")

    def test_section_geometry_writes_the_changed_points_and_dimensions(self):
        def edit():
            self.enter("#points tr[data-index='1'] .y", "0.5")
            self.click("#add-point")
            self.enter("#dim-RoundDiameter", "1.5")
        def change(s):
            flow = s["FlowData"]
            flow["props"]["RoundDiameter"] = 1.5
        self.check("Dialogs/SectionGeometry.htm", ["FlowData"], edit, change)
        # The points go through FlowData's methods: one appended, then the changed ones put.
        self.assertEqual(self.calls("InsertPoint"), [["FlowData", 3]])
        self.assertEqual(self.calls("PutPoint"), [["FlowData", 1, "", 5, 0.5], ["FlowData", 3, "", 11, 3]])
        self.assertEqual(self.calls("DeletePoint"), [])

    def test_section_geometry_takes_imported_points_and_refuses_points_out_of_order(self):
        self.open("Dialogs/SectionGeometry.htm")
        self.click("#import-points")
        self.assertEqual(self.js("return [...document.querySelectorAll('#points .x')].map(e => e.value)"),
                         ["0.000", "2.000", "6.000"])  # the row with an invalid Y is left out
        self.enter("#points tr[data-index='2'] .x", "1")
        self.click("#ok")
        self.assertEqual(self.answer(), "none")
        self.assertIn("Point 3", self.text("#points tr[data-index='2'] .refusal"))
        self.assertEqual(self.calls("PutPoint"), [])
        self.enter("#points tr[data-index='2'] .x", "2")  # a vertical wall, as FlowData takes it
        self.click("#ok")
        self.assertIs(self.answer(), True)
        self.assertEqual(self.calls("PutPoint"), [["FlowData", 0, "", 0, 2], ["FlowData", 1, "", 2, 0.5],
                                                  ["FlowData", 2, "", 2, 2]])
        self.assertEqual(self.calls("DeletePoint"), [])

    def test_section_geometry_shows_lengths_with_their_decimals_and_writes_only_what_was_typed(self):
        page = "Dialogs/SectionGeometry.htm?english"
        self.open(page)
        self.assertEqual(self.text("#unit"), "ft")
        self.assertEqual(self.js("return [...document.querySelectorAll('#dimensions input, #points input')]"
                                 ".map(e => e.value)"),
                         ["65.617", "39.370", "13.123", "0.000", "0.000", "0.000",
                          "0.000", "13.123", "32.808", "0.405"])
        def edit():
            self.enter("#type", "0")
            self.enter("#dim-TrapezoidDepth", "13.5")
            self.enter("#points tr[data-index='1'] .y", "0.5")
        def change(s):
            s["FlowData"]["props"].update(GeometryType=0, TrapezoidDepth=13.5)
        self.check(page, ["FlowData"], edit, change)
        # A length left as shown keeps every digit: point 1's distance is the one read.
        x = ENGLISH_FIXTURES[page]["objects"]["FlowData"]["indexed"]["PointX"][1]
        self.assertEqual(self.calls("PutPoint"), [["FlowData", 1, "", x, 0.5]])

    def test_forms_refuse_what_they_cannot_read_beside_the_field_and_write_nothing(self):
        cases = [
            ("Dialogs/ConstQMeasurementInfo.htm", "Collection", "#field-SystemElevation", "101,25",
             'write the decimal point as "."'),
            ("Dialogs/SectionGeometry.htm", "FlowData", "#dim-RoundDiameter", "abc", "is not a number"),
            # In the language file's words, which refuse a geo file's channel as well.
            ("Dialogs/SectionGeometry.htm", "FlowData", "#dim-TrapezoidTop", "-20", "Top width is not a length."),
            ("Dialogs/DisplaySettings.htm", "Application", "tr[data-column='Stage'] .decimals", "2,5",
             "is not a number"),  # a number field drops what it cannot read
            ("Dialogs/TransformValue.htm", "SourceDataSession", "#field-Slope", "1.02x", "is not a number"),
        ]
        for page, name, selector, typed, message in cases:
            with self.subTest(page):
                self.open(page)
                before = self.js("return __dump(arguments[0])", name)
                self.enter(selector, typed)
                self.click("#ok")
                self.assertEqual(self.answer(), "none")
                self.assertIn(message, self.text(selector + " + .refusal"))
                self.assertEqual(self.js("return __dump(arguments[0])", name), before)
                self.js("document.getElementById('status').classList.remove('error')")

    def test_screen_date_speaks_of_times_only(self):
        self.open("Dialogs/ScreenDate.htm")
        intro = self.text("p")
        self.assertIn("YYYY-MM-DD HH:MM:SS.", intro)
        self.assertNotIn("durations", intro)
        self.click("#cancel")

    def test_stage_area_equations_delete_add_and_write_what_changed(self):
        def edit():
            self.click("#equations tr[data-index='0'] .delete")
            self.enter("#equations tr[data-index='0'] .p1", "0.2")  # was the second equation
            self.click("#add")
            self.enter("#equations tr[data-index='1'] .max", "7")
        def change(s):
            s["FlowData"]["indexed"]["EquationStageMax"][1] = 7
            s["FlowData"]["indexed"]["EquationStageMin"][1] = 5
            s["FlowData"]["indexed"]["EquationType"][1] = 0
        self.check("Dialogs/StageAreaEquations.htm", ["FlowData"], edit, change)
        self.assertEqual(self.calls("DeleteStageAreaEquation"), [["FlowData", 0]])
        self.assertEqual(self.calls("AddStageAreaEquation"), [["FlowData"]])
        self.assertEqual(self.calls("PutPowerParameters"), [["FlowData", 0, 3, 0.2, 1.5]])
        self.assertEqual(self.calls("PutQuadraticParameters"), [["FlowData", 1, 1, 1, 0]])

    def test_measurement_details_edit_the_sources_information(self):
        def edit():
            self.enter("#field-SerialNumber", "SL-78")
            self.enter("#field-SystemElevation", "101.25")
        def change(s):
            put(s["Collection"], ["SerialNumber"], "SL-78")
            put(s["Collection"], ["SystemElevation"], 101.25)
        self.check("Dialogs/ConstQMeasurementInfo.htm", ["Collection"], edit, change)
        self.check("Dialogs/InstQMeasurementInfo.htm", ["Collection"],
                   lambda: self.enter("#field-Instrument", "Wading rod"),
                   lambda s: put(s["Collection"], ["Instrument"], "Wading rod"))

    def test_group_data_moves_measurements_on_ok_only(self):
        for button, expected in [("#cancel", []), ("#ok", [["GroupInstantaneousQData", "1", "1"]])]:
            with self.subTest(button):
                self.open("Dialogs/GroupData.htm")
                self.assertEqual([r[1:] for r in self.rows("#groups")],
                                 [["00000", "Yes", "2007-03-01 12:00:00"], ["00001", "No", "2007-03-02 09:30:00"],
                                  ["00002", "Yes", "2007-03-05 10:00:00"]])
                self.enter("tr[data-source='00001'] .group", "1")
                self.click(button)
                self.assertEqual(self.commands(), expected)
                self.assertEqual(self.answer(), button == "#ok")
        self.open("Dialogs/GroupData.htm?stage")  # not the measurements: shown, not editable
        self.assertTrue(self.js("return document.querySelector('.group').disabled"))
        self.click("#ok")
        self.assertEqual(self.commands(), [])

    def test_analysis_data_shows_each_methods_table(self):
        self.open("Dialogs/AnalysisData.htm")
        self.assertEqual(self.texts("h2"), ["LinearRegression", "StageVelocityRegression"])
        self.assertEqual(self.rows("#table-StageVelocityRegression table"),
                         [["1", "0.350", "0.350", "0.0002"], ["2", "0.440", "0.430", "-0.0001"],
                          ["3", "0.550", "0.530", "0.0003"]])
        self.click("#ok")
        self.assertIs(self.answer(), True)

    def test_transforms_write_the_rule_of_the_column(self):
        rule = ["Processing", "TransformValue"]
        cases = [
            ("Dialogs/TransformValue.htm", "Stage", lambda: self.enter("#field-Slope", "1.02"),
             [("Slope", 1.02)]),
            ("Dialogs/TransformValue.htm?new", "VelocityX", lambda: self.enter("#field-Offset", "-0.01"),
             [("Offset", -0.01)]),
            ("Dialogs/TransformDate.htm", "Time", lambda: self.enter("#field-Offset", "-6"),
             [("Offset", -0.25)]),  # six hours earlier, kept in days
            ("Dialogs/TransformDate.htm?duration", "Duration", lambda: self.enter("#field-Slope", "60"),
             [("Slope", 60)]),
        ]
        for page, column, edit, values in cases:
            def change(s, column=column, values=values):
                for key, value in values:
                    put(s["SourceDataSession"]["info"], rule + [column, key], value)
            self.check(page, ["SourceDataSession"], edit, change)
        self.open("Dialogs/TransformDate.htm")
        self.assertFalse(self.js("return document.getElementById('time-hint').hidden"))

    def test_screens_switch_rules_on_and_off(self):
        def edit_value():
            self.enter("#use-LowerThan", False)
            self.enter("#use-GreaterThan", True)
            self.enter("#GreaterThan-Threshold", "4")
            self.enter("#Between-Upper", "2.75")
        def change_value(s):
            rules = item(s["SourceDataSession"]["info"], "Processing", "ScreenValue", "Stage")
            rules["items"] = [["Between", {"$type": "Collection", "items": [["Lower", 2.0], ["Upper", 2.75]]}],
                              ["GreaterThan", {"$type": "Collection", "items": [["Threshold", 4]]}]]
        self.check("Dialogs/ScreenValue.htm", ["SourceDataSession"], edit_value, change_value)
        self.assertEqual(self.text("#unit"), "ft")

        def edit_date():
            self.enter("#use-Between", True)
            self.enter("#Between-Lower", "2007-03-01 00:00:00")
            self.enter("#Between-Upper", "2007-03-01 06:30:00")
        def change_date(s):
            rules = item(s["SourceDataSession"]["info"], "Processing", "ScreenValue", "Time")
            date = lambda h, m: {"$type": "Collection", "items": [
                ["Year", 2007], ["Month", 3], ["Day", 1], ["Hour", h], ["Minute", m], ["Second", 0]]}
            rules["items"].append(["Between", {"$type": "Collection",
                                               "items": [["Lower", date(0, 0)], ["Upper", date(6, 30)]]}])
        self.check("Dialogs/ScreenDate.htm", ["SourceDataSession"], edit_date, change_date)
        self.assertEqual(self.js("return document.getElementById('GreaterThan-Threshold').value"),
                         "2007-03-05 00:00:00")

    def test_import_data_sets_the_parser_and_cancel_puts_its_settings_back(self):
        self.open("Dialogs/ImportData.htm")
        self.assertEqual(self.rows("#preview"), [["2007-03-01", "12:00", "1.25"], ["2007-03-01", "12:15", "1.31"]])
        self.assertEqual(self.js("return [...document.querySelectorAll('#preview .parameter')].map(e => e.value)"),
                         ["YearMonthDay", "None", "None"])
        self.assertTrue(self.js("return document.getElementById('DelimitSemiColon').checked"))
        self.assertEqual(self.js("return document.getElementById('skip-char').value"), "#")

        def edit():
            self.enter("#DelimitComma", True)
            self.enter("#start-line", "2")
            self.enter(".parameter[data-column='2']", "HourMinute")
            self.enter(".parameter[data-column='3']", "Stage")
            self.enter(".unit[data-column='3']", "ft")
        def change(s):
            props = s["props"]
            props["DelimitComma"] = True
            props["StartLineIndex"] = 2
            put(props["Settings"], ["2"], {"$type": "Collection", "items": [
                ["FieldName", "HourMinute"], ["DisplayName", "Time (HH:MM)"], ["UnitName", ""]]})
            put(props["Settings"], ["3"], {"$type": "Collection", "items": [
                ["FieldName", "Stage"], ["DisplayName", "Stage"], ["UnitName", "ft"]]})
        for button in ["#cancel", "#ok"]:
            with self.subTest(button):
                self.open("Dialogs/ImportData.htm")
                before = self.js("return __dump('Parser')")
                edit()
                self.click(button)
                self.assertEqual(self.answer(), button == "#ok")
                after = self.js("return __dump('Parser')")
                if button == "#ok":
                    change(before)
                else:  # the settings are put back: the delimiter flags of the stub stay as set
                    after["props"]["DelimitComma"], after["props"]["StartLineIndex"] = False, 1
                self.assertEqual(after["props"]["Settings"], before["props"]["Settings"])
                self.assertEqual(after, before)
                self.assertIn(["Parser", "Parse"], [[c[0], "Parse"] for c in self.calls("Parse")][-1:])

    def test_import_data_takes_a_template_and_saves_one(self):
        self.open("Dialogs/ImportData.htm")
        self.assertEqual(self.texts("#template option"), ["None", "Logger"])
        self.enter("#template", "Logger")
        settings = self.js("return __dump('Parser')")["props"]["Settings"]
        self.assertEqual(item(settings, "1", "FieldName"), "Stage")
        self.assertEqual(self.js("return document.getElementById('start-line').value"), "1")  # the stub's parser
        self.enter("#template-name", "Mill Creek logger")
        self.click("#save-template")
        self.assertEqual(self.calls("AddTemplate"), [["TemplateManager", "Mill Creek logger", "@TemplateManager.TemplateSettings.Clone"]])
        # (the Parser's settings are now the copy of the template that was chosen)
        self.assertEqual(self.calls("Clone")[-1], ["TemplateManager.TemplateSettings"])
        self.assertEqual(self.calls("WriteTemplates"), [["TemplateManager", ""]])
        # With no column chosen, the import is refused and the dialog stays open.
        for k in ["1", "2", "3"]:
            self.enter(".parameter[data-column='%s']" % k, "None")
        self.click("#ok")
        self.assertEqual(self.answer(), "none")
        self.js("document.getElementById('status').classList.remove('error')")


# Units per SI unit, as the program's unit manager has them.
UNITS_PER_SI = {"": 1, "s": 1, "m": 1, "ft": 1 / 0.3048, "m/s": 1, "ft/s": 1 / 0.3048, "m2": 1,
                "ft2": 1 / 0.3048 ** 2, "m^3/s": 1, "cfs": 1 / 0.3048 ** 3}
ENGLISH_UNITS = {"", "s", "ft", "ft/s", "ft2", "cfs"}


def per_si(label):
    """Units of a printed unit per SI unit: a unit's name, "1/" a name, or "(" a name ")²"."""
    if label.startswith("(") and label.endswith(")²"):
        return UNITS_PER_SI[label[1:-2]] ** 2
    if label.startswith("1/"):
        return 1 / UNITS_PER_SI[label[2:]]
    return UNITS_PER_SI[label]


class ViewTest(PageCase):
    def tearDown(self):
        self.assertClean()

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

    def test_quick_start_shows_each_steps_status_and_messages(self):
        self.open("Views/QuickStart.htm")
        self.assertIn("Passed", self.text("#step-Stage-Area"))
        self.assertIn("No data", self.text("#step-ContinuousQ"))
        self.assertEqual(self.texts("#step-ContinuousQ .message"),
                         ["Continuous Q: there is no continuous data yet. Fix"])
        self.assertEqual(self.texts("#step-Analysis .message")[1:],
                         ["The stage of the measurement of 2007-03-01 12:00:00 lies outside the "
                          "stage-area table."])  # no command, no button
        self.click("#step-ContinuousQ .fix")
        self.click("#step-InstantaneousQ .step-link")
        self.assertEqual(self.commands(), [["OpenFile", "ContinuousQ"],
                                           ["SelectPage", "InstantaneousQ"]])

    def test_quick_start_tells_the_analysis_from_its_results(self):
        # The step's own check always passes: what shows is what the results hold.
        cases = [("", "Done", "Best method: StageVelocityRegression"),
                 ("?failed", "Failed", "The analysis needs more than two measurements."),
                 ("?missing", "No result", None)]
        for query, state, first in cases:
            with self.subTest(query or "done"):
                self.open("Views/QuickStart.htm" + query)
                self.assertEqual(self.texts("#step-Analysis > .state"), [state])
                messages = self.texts("#step-Analysis .message")
                self.assertEqual(messages[0] if query != "?missing" else None, first)

    def test_pages_show_the_texts_of_the_language_chosen(self):
        self.open("Views/QuickStart.htm?lang=Francais")
        self.assertEqual(self.text("h1"), "Commencer ici")
        self.assertEqual(self.js("return document.title"), "Commencer ici")
        self.assertEqual(self.texts(".step-link")[3], "Étape 4: Jaugeages")
        self.assertEqual(self.texts("#step-ContinuousQ .message"),
                         ["Continuous Q : pas encore de données continues. Corriger"])
        self.assertIn("Réussie", self.text("#step-Stage-Area"))
        # A message the language lacks shows its key and parameters (a text, the page's
        # English: below).
        self.assertEqual(self.texts("#step-Analysis .message")[1:],
                         ["StageDataExceedsLimits: 2007-03-01 12:00:00"])
        self.assertEqual(self.text("#step-Analysis > .state"), "Faite")
        self.open("Views/Analysis.htm?error&lang=Francais")
        self.assertEqual(self.text("#error-text"), "L'analyse a besoin de la colonne TotalDischarge.")
        self.assertEqual(self.text("#run"), "Lancer l'analyse")
        self.assertEqual(self.text("#raw"), "Analysis data")

    def test_site_information_shows_the_site_and_its_images(self):
        self.open("Views/SiteInformation.htm")
        self.assertEqual(self.text("#info-Name"), "Mill Creek")
        self.assertEqual(self.text("#info-Description"), "Concrete channel")
        self.assertEqual(self.texts("figure figcaption"), ["Upstream", "Gauge (primary)"])
        self.assertEqual(self.texts("figure.primary figcaption"), ["Gauge (primary)"])
        self.assertEqual(self.js("return document.querySelectorAll('figure.primary button.primary').length"), 0)
        for selector in ["#edit", "#add-image", "figure[data-index='0'] .rename",
                         "figure[data-index='0'] .primary", "figure[data-index='1'] .delete"]:
            self.click(selector)
        self.assertEqual(self.commands(), [["EditSiteInformation"], ["LoadImage", "0"],
                                           ["RenameImage", "0"], ["MakeImagePrimary", "0"],
                                           ["DeleteImage", "1"]])

    def test_stage_area_shows_flow_data_the_chart_the_table_and_the_sources(self):
        self.open("Views/Stage-Area.htm")
        self.assertEqual(self.text("#geometry-summary"), "Irregular")  # under "Geometry"
        self.assertEqual(self.text("#stage-limits"), "0.200 to 4.500 m")
        self.assertEqual(len(self.texts("#equation-list li")), 2)
        self.assertEqual(self.rows("#merged table"), [["0.500", "10.00"], ["0.501", "10.04"],
                                                      ["0.502", "10.08"]])
        self.assertEqual(self.texts("#merged th"), ["Stagem", "Aream2"])
        self.assertEqual(self.text("#merged dl"), "Stage0.500 to 0.502 m")
        chart = [e for e in self.log() if e["object"] == "TessaronApp.CrossSectionWindow"]
        self.assertEqual([(e["op"], e["member"], e["args"]) for e in chart],
                         [("put", "FlowData", ["@FlowData"]), ("put", "DistanceUnit", ["m"]),
                          ("call", "Redraw", [])])
        self.assertIn("w=600&h=300", self.js("return document.getElementById('chart').src"))
        self.js("const img = document.getElementById('chart'); const r = img.getBoundingClientRect();"
                "img.dispatchEvent(new MouseEvent('mouseup', {clientX: r.left + 10, clientY: r.top + 20, button: 2}));")
        self.settle()
        self.assertEqual([e["args"] for e in self.log() if e["op"] == "chartClick"], [[10, 20, 2]])
        self.clear_log()
        for selector in ["#import", "#geometry", "#equations", "#limits", "#import-geo",
                         "#export-geo", ".source .use", ".group-sources"]:
            self.click(selector)
        self.assertEqual(self.commands(), [
            ["OpenFile", "Stage-Area", ""], ["ShowGeometry"], ["ShowStageAreaEquations"],
            ["ShowStageLimits"], ["ImportGeoFile"], ["ExportGeoFile", "StageVelocityRegression"],
            ["UseSourceData", "Stage-Area", "0"], ["GroupSourceData", "Stage-Area"]])

    def test_stage_area_summary_shows_the_stage_limits_in_the_unit_beside_them(self):
        # FlowData keeps 0 and 4 m with feet as its distance unit; the summary says feet.
        self.open("Views/Stage-Area.htm?feet")
        self.assertEqual(self.texts("dl.summary dt"), ["Geometry", "Equations", "Stage limits"])
        self.assertEqual(self.text("#geometry-summary"), "Trapezoid")
        self.assertEqual(self.text("#stage-limits"), "0.000 to 13.123 ft")

    def test_each_source_names_its_file_in_the_window_as_the_page_opens(self):
        # The channel's geo file, and an imported table the page does not use, above the
        # page's chart and tables.
        for page, files in [("Views/Stage-Area.htm", ["creek.geo", "gauged.csv"]),
                            ("Views/ContinuousQ.htm", ["/data/spring.txt", "/data/summer.txt"])]:
            with self.subTest(page):
                self.open(page)
                shown = self.js("return [...document.querySelectorAll('table.sources td.file')]"
                                ".filter((e) => e.getBoundingClientRect().bottom <= innerHeight)"
                                ".map((e) => e.textContent)")
                self.assertEqual(shown, files)

    def test_continuous_q_shows_its_sources_and_the_merged_record_in_display_units(self):
        self.open("Views/ContinuousQ.htm")
        sources = self.rows("table.sources")
        self.assertEqual([r[:2] + r[3:4] for r in sources],
                         [["Spring deployment", "/data/spring.txt", "0"],
                          ["Summer deployment", "/data/summer.txt", "1"]])
        self.assertEqual(self.js("return [...document.querySelectorAll('.source .use')].map(e => e.checked)"),
                         [True, False])
        self.assertIn("# Samples: 3", sources[0][4])
        self.assertIn("Stage: 3.281 to 3.750 ft", sources[0][4])
        self.assertEqual(self.texts("#merged th"), ["SampleNumber", "Time", "Stageft", "VelocityXm/s"])
        self.assertEqual(self.rows("#merged table"), [
            ["1", "2007-03-01 12:00:00", "3.28", "0.500"],
            ["2", "2007-03-01 12:15:00", "", "0.610"],  # an invalid value shows empty
            ["3", "2007-03-01 12:30:00", "3.75", "0.700"]])
        self.clear_log()
        self.enter(".source[data-index='0'] select.column", "Stage")
        for selector in ["#import", "#group", ".source[data-index='1'] .use",
                         ".source[data-index='0'] .rename", ".source[data-index='0'] .notes",
                         ".source[data-index='0'] .details", ".source[data-index='0'] .transform",
                         ".source[data-index='0'] .screen", ".source[data-index='1'] .delete",
                         ".delete-all"]:
            self.click(selector)
        self.assertEqual(self.commands(), [
            ["OpenFile", "ContinuousQ", ""], ["GroupSourceData", "ContinuousQ"],
            ["UseSourceData", "ContinuousQ", "1"], ["RenameSourceData", "ContinuousQ", "0"],
            ["EditSourceDataNotes", "ContinuousQ", "0"], ["EditSourceDataDetails", "ContinuousQ", "0"],
            ["TransformSourceData", "ContinuousQ", "0", "Stage"],
            ["ScreenSourceData", "ContinuousQ", "0", "Stage"],
            ["DeleteSourceData", "ContinuousQ", "1"], ["DeleteAllSourceData", "ContinuousQ"]])
        # a source without a table offers no column commands
        self.assertEqual(self.js("return document.querySelectorAll(\".source[data-index='1'] .transform\").length"), 0)

    def test_merged_table_is_paged(self):
        self.open("Views/InstantaneousQ.htm?paged")
        self.assertEqual(self.text("#merged .rows"), "Rows 1 to 100 of 250")
        self.assertEqual(self.rows("#merged table")[0], ["1", "0.100"])
        self.click("#merged-table-next")
        self.click("#merged-table-next")
        self.assertEqual(self.text("#merged .rows"), "Rows 201 to 250 of 250")
        self.assertEqual(self.rows("#merged table")[-1], ["250", "25.000"])
        self.assertTrue(self.js("return document.getElementById('merged-table-next').disabled"))
        self.click("#merged-table-prev")
        self.assertEqual(self.rows("#merged table")[0], ["101", "10.100"])

    def test_instantaneous_q_without_data_says_so(self):
        self.open("Views/InstantaneousQ.htm")
        self.assertIn("No data yet.", self.text("#sources"))
        self.assertIn("No merged data.", self.text("#merged"))
        self.click("#import")
        self.assertEqual(self.commands(), [["OpenFile", "InstantaneousQ", ""]])

    def test_analysis_shows_each_methods_numbers_with_the_best_marked(self):
        self.open("Views/Analysis.htm")
        self.assertTrue(self.js("return document.getElementById('error').hidden"))
        # The measurements the run left out, as the step check wrote them.
        self.assertEqual(self.texts("#messages .message"),
                         ["The stage of the measurement of 2007-03-01 12:00:00 lies outside the "
                          "stage-area table."])
        self.assertFalse(self.js("return document.getElementById('left-out').hidden"))
        summary = self.text("#summary")
        for part in ["SideLooker", "SL-77", "101.250", "# Samples3"]:
            self.assertIn(part, summary)
        self.assertEqual(self.rows("#methods"), [
            ["LinearRegression", "0.020000", "1.100000", "", "0.004000", "0.030000", "", "0.000015",
             "0.9812", "0.9624", "2.000", "0.3333", "0.3000", "Export geo file"],
            ["StageVelocityRegression (best)", "0.010000", "0.950000", "0.002000",
             "0.001000", "0.010000", "0.000500", "0.000004", "0.9987", "0.9974", "3.000", "-0.3333",
             "0.3000", "Export geo file"]])
        self.assertEqual(self.js("return [...document.querySelectorAll('#methods tr.best')]"
                                 ".map(r => r.dataset.method)"), ["StageVelocityRegression"])
        self.assertEqual(self.texts("#measurements-LinearRegression th"),
                         ["SampleNumber", "Time", "VelocityXm/s", "Mean velocitym/s", "Residualsm/s",
                          "LeverageStat", "CooksD"])
        self.assertEqual(self.rows("#measurements-LinearRegression table")[1],
                         ["2", "2007-03-02 12:00:00", "0.440", "0.500", "-0.0021", "0.330", "0.500"])
        self.assertEqual(self.rows("#prediction-LinearRegression table")[0],
                         ["0.300", "0.320", "0.380", "0.350"])
        self.assertEqual(self.js("return document.getElementById('report-stage').value"), "1.250")
        self.clear_log()
        self.enter("#report-stage", "2.5")
        for selector in ["#run", "#raw", "#set-stage",
                         "tr[data-method='LinearRegression'] .export"]:
            self.click(selector)
        self.assertEqual(self.commands(), [["RunFullAnalysis"], ["ShowRawAnalysisData"],
                                           ["SetReportUserStage", "2.5", "m"],
                                           ["ExportGeoFile", "LinearRegression"]])

    def plotted(self, selector):
        """The shapes of the chart at `selector` in data coordinates, read back through its
        domain and plot area: {class: [[(x, y), ...] per shape]} for points, lines and bands."""
        return self.js("""
            const chart = document.querySelector(arguments[0]);
            if (!chart) return null;
            const [x0, x1, y0, y1] = chart.dataset.domain.split(' ').map(Number);
            const f = chart.querySelector('rect.frame');
            const [fx, fy, fw, fh] = ['x', 'y', 'width', 'height'].map(k => Number(f.getAttribute(k)));
            const back = (px, py) => [x0 + (px - fx) / fw * (x1 - x0), y0 + (fy + fh - py) / fh * (y1 - y0)];
            const out = {points: [], lines: [], bands: [], labels: []};
            for (const c of chart.querySelectorAll('circle.point'))
                out.points.push(back(Number(c.getAttribute('cx')), Number(c.getAttribute('cy'))));
            for (const [kind, tag] of [['lines', 'polyline'], ['bands', 'polygon']])
                for (const e of chart.querySelectorAll(tag))
                    out[kind].push(e.getAttribute('points').trim().split(/ +/)
                        .map(p => back(...p.split(',').map(Number))));
            out.labels = [...chart.querySelectorAll('text.label')].map(t => t.textContent);
            out.titles = [...chart.querySelectorAll('text.title')].map(t => t.textContent);
            return out;""", selector)

    def assertShapes(self, drawn, expected):
        self.assertEqual(len(drawn), len(expected))
        for shape, want in zip(drawn, expected):
            self.assertEqual(len(shape), len(want))
            for (x, y), (ex, ey) in zip(shape, want):
                self.assertAlmostEqual(x, ex, delta=0.002)
                self.assertAlmostEqual(y, ey, delta=0.002)

    def test_analysis_plots_each_rating_over_its_measurements_and_reports_the_stage(self):
        self.open("Views/Analysis.htm")
        linear = self.plotted("#prediction-LinearRegression svg.rating-plot")
        grid = [0.3, 0.4, 0.5, 0.6]
        self.assertShapes(linear["lines"], [list(zip(grid, [0.35, 0.46, 0.57, 0.68]))])
        self.assertShapes(linear["bands"], [list(zip(grid, [0.32, 0.43, 0.54, 0.65])) +
                                            list(zip(grid[::-1], [0.71, 0.6, 0.49, 0.38]))])
        # The third measurement has no valid index velocity: it is not drawn.
        self.assertShapes([linear["points"]], [[(0.35, 0.4), (0.44, 0.5)]])
        self.assertEqual(linear["titles"], ["Index velocity (m/s)", "Mean velocity (m/s)"])
        residuals = self.plotted("#prediction-LinearRegression svg.residual-plot")
        self.assertShapes([residuals["points"]], [[(0.35, 0.0012), (0.44, -0.0021)]])
        self.assertEqual(residuals["titles"], ["Index velocity (m/s)", "Residual (m/s)"])
        self.assertEqual(self.js("return document.querySelectorAll("
                                 "'#prediction-LinearRegression .residual-plot line.zero').length"), 1)
        # One curve per stage level, named by it; the zero prediction columns draw no band.
        stage = self.plotted("#prediction-StageVelocityRegression svg.rating-plot")
        self.assertShapes(stage["lines"], [[(0.3, 0.2956), (0.6, 0.5812)], [(0.3, 0.2962), (0.6, 0.5824)]])
        self.assertEqual(stage["bands"], [])
        self.assertEqual(stage["labels"], ["2.00 m", "1.00 m"])  # top to bottom
        self.assertShapes([stage["points"]], [[(0.35, 0.35), (0.44, 0.43), (0.55, 0.53)]])
        # The report stage 1.25 m: the area between the table's rows, each method's equation.
        self.assertEqual(self.texts("#report dd"), [
            "12.00 m2", "Vm = 1.1000 × Vi + 0.0200 (m/s)", "Vm = 0.9525 × Vi + 0.0100 (m/s)"])
        self.assertEqual(self.texts("#report dt"),
                         ["Area at 1.250 m", "LinearRegression", "StageVelocityRegression"])

    def assertInUnit(self, shown, si, label, what):
        """The text `shown` is the SI value `si` written in the unit `label`, to its decimals."""
        decimals = len(shown.partition(".")[2])
        self.assertAlmostEqual(float(shown), si * per_si(label), delta=0.51 * 10 ** -decimals,
                               msg="%s: %s %s for %r in SI" % (what, shown, label, si))

    def assertTableInItsUnits(self, selector, columns):
        """Each number of the table at `selector` is in the English unit printed above it: the
        fixture's stored value of that column, converted."""
        heads = self.js("return [...document.querySelectorAll(arguments[0] + ' thead th')].map(th =>"
                        "  [th.firstChild ? th.firstChild.textContent : '',"
                        "   th.querySelector('.unit') ? th.querySelector('.unit').textContent : '']);",
                        selector)
        by_caption = {}
        for c in columns:
            user = [v for k, v in c.get("properties", {}).get("items", []) if k == "UserName"]
            by_caption.setdefault(user[0] if user else c.get("caption") or c["name"], []).append(c)
        rows = self.rows(selector)
        self.assertTrue(rows and heads, selector)
        for i, (caption, unit) in enumerate(heads):
            column = by_caption[caption].pop(0)
            self.assertIn(unit, ENGLISH_UNITS, "%s %s" % (selector, caption))
            if "stored" not in column:
                continue
            for r, row in enumerate(rows):
                self.assertInUnit(row[i], column["stored"][r], unit, "%s %s" % (selector, caption))

    def test_english_pages_show_every_number_in_the_unit_beside_it(self):
        fixture = ENGLISH_FIXTURES["Views/InstantaneousQ.htm?english"]["objects"]
        self.open("Views/InstantaneousQ.htm?english")
        self.assertTableInItsUnits("#merged table", fixture["InstantaneousQ"]["props"]["Results"]["tables"][0]["columns"])

        fixture = ENGLISH_FIXTURES["Views/Analysis.htm?english"]["objects"]
        self.open("Views/Analysis.htm?english")
        fits = fixture["Analysis"]["props"]["Results"]["tables"]
        # The methods' coefficients under a velocity, a pure number and one per length, and
        # the MSE under a velocity squared, each in the units of the equation line.
        units = self.js("return [...document.querySelectorAll('#methods thead th')]"
                        ".filter(th => th.querySelector('.unit') || th.parentNode.classList.contains('terms'))"
                        ".map(th => th.querySelector('.unit') ? th.querySelector('.unit').textContent : '');")
        self.assertEqual(units, ["(ft/s)²", "ft/s", "", "1/ft", "ft/s", "", "1/ft"])
        mse_unit, terms = units[0], units[1:4]
        for fit, row in zip(fits, self.rows("#methods")):
            tree = dict(fit["properties"]["items"][0][1]["items"])
            coefficients = [v for _, v in tree["Coefficients"]["items"]]
            errors = [v for _, v in tree["CoeffStdDev"]["items"]]
            for values, cells in [(coefficients, row[1:4]), (errors, row[4:7])]:
                for si, cell, unit in zip(values, cells, terms):
                    self.assertInUnit(cell, si, unit, fit["name"])
                self.assertEqual(cells[len(values):], [""] * (3 - len(values)))
            self.assertInUnit(row[7], dict(tree["BestFit"]["items"])["MeanSquareError"], mse_unit, fit["name"])
        # The equation line in the same units: a = 0.02 m/s.
        self.assertEqual(self.texts("#report dd.equation")[0], "Vm = 1.1000 × Vi + 0.0656 (ft/s)")
        for fit in fits:
            self.assertTableInItsUnits("#measurements-%s table" % fit["name"],
                                       [c for c in fit["columns"] if c["name"] in
                                        ("SampleNumber", "Time", "Stage", "VelocityX", "MeanVelocity",
                                         "TotalDischarge", "Residuals", "LeverageStat", "CooksD")])
        for table in fixture["AnalysisDataSession"]["tables"]:
            self.assertTableInItsUnits("#prediction-table-%s table" % table["name"], table["columns"])

    def test_analysis_shows_the_errors_text_with_its_parameters(self):
        self.open("Views/Analysis.htm?error")
        self.assertFalse(self.js("return document.getElementById('error').hidden"))
        self.assertTrue(self.js("return document.getElementById('results').hidden"))
        self.assertEqual(self.text("#error-text"), "The analysis needs the column TotalDischarge.")
        self.assertEqual(self.js("return document.getElementById('error-text').dataset.key"),
                         "VelocityIndexAnalysisNoDataFound")
        self.assertTrue(self.js("return document.getElementById('left-out').hidden"))

    def test_a_report_stage_that_is_no_number_runs_nothing(self):
        self.open("Views/Analysis.htm")
        self.clear_log()
        self.enter("#report-stage", "1,5")
        self.click("#set-stage")
        self.assertEqual(self.commands(), [])
        self.assertIn('write the decimal point as "."', self.text("#report-stage + .refusal"))
        self.js("document.getElementById('status').classList.remove('error')")

    def test_enter_in_the_report_stage_field_sets_it_as_set_does(self):
        press = ("const e = new KeyboardEvent('keydown', {key: arguments[0], bubbles: true,"
                 " cancelable: true}); document.getElementById('report-stage').dispatchEvent(e);")
        for typed, pressed, commands in [("2.5", "Enter", [["SetReportUserStage", "2.5", "m"]]),
                                         ("2.5", "a", []),
                                         ("1,5", "Enter", [])]:
            with self.subTest(typed=typed, key=pressed):
                self.open("Views/Analysis.htm")
                self.clear_log()
                self.enter("#report-stage", typed)
                self.js(press, pressed)
                self.settle()
                self.assertEqual(self.commands(), commands)
        # The number refused as Set refuses it.
        self.assertIn('write the decimal point as "."', self.text("#report-stage + .refusal"))
        self.js("document.getElementById('status').classList.remove('error')")

    def test_a_failed_command_says_so_at_the_top_and_stays_in_view(self):
        # The page is scrolled to its foot, far below its toolbar, when the command fails.
        where = ("const s = document.getElementById('status'), r = s.getBoundingClientRect();"
                 "const h2 = document.querySelector('h2');"
                 "return [s.textContent, r.height > 0 && r.top >= 0 && r.bottom <= innerHeight,"
                 "        !h2 || !!(s.compareDocumentPosition(h2) & Node.DOCUMENT_POSITION_FOLLOWING)];")
        for page, button in [("Views/Analysis.htm", "#run"), ("Views/Stage-Area.htm", "#import"),
                             ("Views/ContinuousQ.htm", "#group"), ("Views/InstantaneousQ.htm", "#import"),
                             ("Views/Start.htm", "#about")]:
            with self.subTest(page):
                self.open(page)
                self.js("window.__fail('Application.Commander', 'Execute', 'The file x.csv cannot be opened.');"
                        "const tall = document.createElement('div'); tall.style.height = (2 * innerHeight) + 'px';"
                        "document.body.append(tall);"
                        "window.scrollTo(0, document.body.scrollHeight);")
                self.assertGreater(self.js("return scrollY"), 0)
                self.click(button)
                # Shown in the window, and above the page's first section.
                self.assertEqual(self.js(where), ["The file x.csv cannot be opened.", True, True])
                self.js("window.scrollTo(0, 0)")
                self.assertEqual(self.js(where)[1], True)
                self.js("document.getElementById('status').classList.remove('error')")


class ExplorerTest(PageCase):
    def tearDown(self):
        self.assertClean()

    def test_panes_and_the_tutorial_run_their_commands(self):
        cases = [
            ("SiteExplorer/SiteExplorer.htm", ["#open", "#add-folder", "#add-data", "#rename",
                                               "#delete", "#refresh"],
             [["SiteWindowOpenSelectedItem"], ["SiteWindowAddFolder"], ["SiteWindowAddData"],
              ["SiteWindowRenameItem"], ["SiteWindowDeleteItem"], ["SiteWindowRefresh"]]),
            ("SiteExplorer/AppTasks.htm", ["a[data-command='ShowTutorial']", "a[data-command='HelpAbout']"],
             [["ShowTutorial"], ["HelpAbout"]]),
            ("SiteExplorer/DataInformation.htm", ["#preview"], [["SiteWindowShowPreview"]]),
            ("Help/Tutorial1.htm", ["a[data-param='Stage-Area']", "#close"],
             [["SelectPage", "Stage-Area"], ["HideTutorial"]]),
        ]
        for page, selectors, commands in cases:
            with self.subTest(page):
                self.open(page)
                for selector in selectors:
                    self.click(selector)
                self.assertEqual(self.commands(), commands)

    def test_the_top_pane_shows_every_command_whole_at_its_size(self):
        self.open("SiteExplorer/SiteExplorer.htm")
        # The pane is 190 x 60 pixels: every button lies inside it and shows its whole label.
        outside = self.js(
            "document.documentElement.style.width = '190px';"
            "document.documentElement.style.height = '60px';"
            "const bad = [];"
            "for (const b of document.querySelectorAll('button')) {"
            "  const r = b.getBoundingClientRect();"
            "  if (r.left < 0 || r.top < 0 || r.right > 190 || r.bottom > 60 || r.width < 20 ||"
            "      b.scrollWidth > b.clientWidth) bad.push(b.id);"
            "}"
            "return [document.querySelectorAll('button').length, bad];")
        self.assertEqual(outside, [6, []])

    def test_preview_shows_the_ratings_site_and_primary_image(self):
        self.open("SiteExplorer/DataInformation.htm")
        self.assertTrue(self.js("return document.getElementById('preview').checked"))
        self.assertEqual(self.text("#name"), "Mill Creek")
        self.assertEqual(self.text("#location"), "Below the weir")
        self.assertEqual(self.text("#caption"), "Gauge")
        self.assertIn("site-image-1", self.js("return document.getElementById('primary').src"))
        self.open("SiteExplorer/DataInformation.htm?folder")  # a folder: no collection
        self.assertTrue(self.js("return document.getElementById('rating').hidden"))
        self.assertFalse(self.js("return document.getElementById('nothing').hidden"))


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
