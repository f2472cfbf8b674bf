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
                         ["Step2NoDataFound: Continuous Q Fix"])
        self.assertEqual(self.texts("#step-Analysis .message"),
                         ["StageDataExceedsLimits: 2007-03-01 12:00:00"])  # no command, no button
        self.click("#step-ContinuousQ .fix")
        self.click("#step-InstantaneousQ .step-link")
        self.assertEqual(self.commands(), [["OpenFile", "ContinuousQ"],
                                           ["SelectPage", "InstantaneousQ"]])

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
        self.assertEqual(self.text("#geometry-summary"), "Geometry: Irregular")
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
        self.clear_log()
        for selector in ["#import", "#geometry", "#equations", "#limits", "#import-geo",
                         "#export-geo", ".source .use", ".group-sources"]:
            self.click(selector)
        self.assertEqual(self.commands(), [
            ["OpenFile", "Stage-Area", ""], ["ShowGeometry"], ["ShowStageAreaEquations"],
            ["ShowStageLimits"], ["ImportGeoFile"], ["ExportGeoFile", "StageVelocityRegression"],
            ["UseSourceData", "Stage-Area", "0"], ["GroupSourceData", "Stage-Area"]])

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
        summary = self.text("#summary")
        for part in ["SideLooker", "SL-77", "101.250", "# Samples3"]:
            self.assertIn(part, summary)
        self.assertEqual(self.rows("#methods"), [
            ["LinearRegression", "0.020000, 1.100000", "0.004000, 0.030000", "0.000015",
             "0.9812", "0.9624", "2.000", "0.3333", "0.3000", "Export geo file"],
            ["StageVelocityRegression (best)", "0.010000, 0.950000, 0.002000",
             "0.001000, 0.010000, 0.000500", "0.000004", "0.9987", "0.9974", "3.000", "-0.3333",
             "0.3000", "Export geo file"]])
        self.assertEqual(self.js("return [...document.querySelectorAll('#methods tr.best')]"
                                 ".map(r => r.dataset.method)"), ["StageVelocityRegression"])
        self.assertEqual(self.texts("#measurements-LinearRegression th"),
                         ["SampleNumber", "Time", "MeanVelocitym/s", "Residualsm/s", "LeverageStat", "CooksD"])
        self.assertEqual(self.rows("#measurements-LinearRegression table")[1],
                         ["2", "2007-03-02 12:00:00", "0.500", "-0.0021", "0.330", "0.500"])
        self.assertEqual(self.rows("#prediction-LinearRegression table")[0],
                         ["0.400", "0.380", "0.420", "0.400"])
        self.assertEqual(self.js("return document.getElementById('report-stage').value"), "1.250")
        self.clear_log()
        self.enter("#report-stage", "2.5")
        for selector in ["#run", "#raw", "#set-stage",
                         "tr[data-method='LinearRegression'] .export"]:
            self.click(selector)
        self.assertEqual(self.commands(), [["RunFullAnalysis"], ["ShowRawAnalysisData"],
                                           ["SetReportUserStage", "2.5", "m"],
                                           ["ExportGeoFile", "LinearRegression"]])

    def test_analysis_shows_the_error_key_with_its_parameters(self):
        self.open("Views/Analysis.htm?error")
        self.assertFalse(self.js("return document.getElementById('error').hidden"))
        self.assertTrue(self.js("return document.getElementById('results').hidden"))
        self.assertEqual(self.text("#error-key"), "VelocityIndexAnalysisNoDataFound")
        self.assertEqual(self.text("#error-params"), "TotalDischarge")

    def test_a_report_stage_that_is_no_number_runs_nothing(self):
        self.open("Views/Analysis.htm")
        self.clear_log()
        self.enter("#report-stage", "1,5")
        self.click("#set-stage")
        self.assertEqual(self.commands(), [])
        self.assertIn("not a number", self.text("#status"))
        self.js("document.getElementById('status').classList.remove('error')")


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
