"""The desktop program end to end: started with a display in a working folder of its own and
driven by its script channel, it opens the sample site's rating, imports a CSV file of
measurements on the InstantaneousQ page through the file chooser and the Import Data dialog,
and runs the analysis by a click on the Analysis page's button, whose results show with the best
method marked and the five new measurements used; it then selects the second language, and a
rating without measurements shows its Start Here caption and step message in it; Help and F1 open
the guide with the desktop's viewer, and Ctrl+T the Tutorial, whose page fills its window. Its
main window is found by its title, a screenshot of it (that page) is not blank and shows the orange caption bar, a close request ends it with exit code
0 leaving no web process behind, and the rating file holds the new sources.

    smoke_test.py <tessaron> <rate_site> <source folder> <registry of the build>

Run under a display of its own (scripts/xvfb-test); exit code 77 (skipped) without xdotool or
ImageMagick's import."""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import uuid

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent))

from desktop_driver import (TITLE, begin, close_and_wait, fail, program_folder,  # noqa: E402
                            stop, wait_for)

def processes_marked(marker):
    """The processes whose environment holds `marker`."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/environ" % pid, "rb") as f:
                if marker.encode() in f.read():
                    found.append(int(pid))
        except OSError:
            pass
    return found


def web_processes(pids):
    names = []
    for pid in pids:
        try:
            with open("/proc/%d/comm" % pid) as f:
                name = f.read().strip()
        except OSError:
            continue
        if name.startswith("WebKit"):
            names.append(name)
    return names


# Opens the rating, imports the CSV file on the InstantaneousQ page (the Import Data page set
# up as its user would, through the Parser), then clicks the Analysis page's run button. Then
# selects the second language, closes the rating and opens one without measurements, whose
# Start Here page shows its caption and step message in that language. The first rating opens
# again: the close request at the end finds two ratings open.
# A page script's wait for its page to have started (the page marks its body then).
READY = ("await new Promise((ok) => { const ready = () => document.body.hasAttribute('data-ready'); "
         "if (ready()) return ok(); new MutationObserver((m, o) => { if (ready()) { o.disconnect(); ok(); } })"
         ".observe(document.body, {attributes: true}); }); ")
# The Analysis summary's number of measurements used, as the page shows it.
SAMPLES = (READY + "const dt = [...document.querySelectorAll('#summary dt')].find((e) => e.textContent === '# Samples'); "
           "return 'samples ' + (dt ? dt.nextElementSibling.textContent : 'none')")
SCRIPT = r"""
command OpenDataSession "RATING"
command SelectPage Analysis
page js "SAMPLES"
command SelectPage InstantaneousQ
answer chooser filter 3 "CSV"
command OpenFile InstantaneousQ
dialog js "const p = Tessaron.object('Parser'); await p.put('DelimitComma', true); await p.put('StartLineIndex', 1); const s = await p.get('Settings'); const names = ['Year', 'Month', 'Day', 'Hour', 'Minute', 'TotalDischarge']; let c = null; for (let i = 0; i < 6; ++i) { c = await s.call('GetOrAddChild', String(i + 1)); await c.call('Add', 'FieldName', names[i]); } await c.call('Add', 'UnitName', 'm^3/s'); await p.call('Parse'); Tessaron.answer(true); return 'imported'"
command SelectPage Analysis
page js "SAMPLES"
page js "await new Promise((ok) => { const ready = () => document.body.hasAttribute('data-ready'); if (ready()) return ok(); new MutationObserver((m, o) => { if (ready()) { o.disconnect(); ok(); } }).observe(document.body, {attributes: true}); }); return [location.pathname.split('/').pop(), document.body.innerText.includes('(best)')]"
page js "document.getElementById('run').click(); return 'clicked'"
command SelectLanguage Francais
command CloseSession
command OpenDataSession "EMPTY"
page js "READY return [document.querySelector('h1').textContent, [...document.querySelectorAll('#step-InstantaneousQ .message')].map((e) => e.textContent)]"
command ShowHelp
command OpenDataSession "RATING"
""".replace("SAMPLES", SAMPLES)


def instantaneous_sources(rating):
    """The number of InstantaneousQ sources in the rating file."""
    import olefile
    with olefile.OleFileIO(rating) as f:
        return len({tuple(e[:4]) for e in f.listdir()
                    if e[:3] == ["DataPages", "InstantaneousQ", "SourceData"]})


def main():
    if len(sys.argv) != 5:
        fail("usage: smoke_test.py <tessaron> <rate_site> <source folder> <registry>")
    program, rate_site, source, registry = sys.argv[1:]
    for tool in ("xdotool", "import", "convert"):
        if not shutil.which(tool):
            print("smoke test: %s is missing: skipped" % tool)
            sys.exit(77)
    root = tempfile.mkdtemp(prefix="tessaron-smoke-")
    try:
        work, env = program_folder(root, source, registry)
        # The guide the build made, and a desktop viewer that records what it was asked to open.
        shutil.copy(os.path.join(os.path.dirname(program), "..", "..", "run", "QuickStart.pdf"),
                    work)
        viewer = os.path.join(root, "bin")
        os.makedirs(viewer)
        opened = os.path.join(root, "opened.txt")
        with open(os.path.join(viewer, "xdg-open"), "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$*" >> "%s"\n' % opened)
        os.chmod(os.path.join(viewer, "xdg-open"), 0o755)
        shutil.copy(os.path.join(source, "tests/pages/Francais.xml"),
                    os.path.join(root, "common", "Kestrin Shared", "Dialectra2"))
        marker = "TESSARON_SMOKE=" + uuid.uuid4().hex
        env.update({"PATH": viewer + os.pathsep + os.environ.get("PATH", ""),
                    "TESSARON_SMOKE": marker.split("=", 1)[1]})
        # The sample site's rating, made by the session code, and five measurements.
        site = os.path.join(root, "site")
        subprocess.run([rate_site, os.path.join(source, "examples/site"), site], env=env,
                       check=True, capture_output=True)
        rating = os.path.join(site, "Sample Creek", "rating.tqdata")
        # A rating of the same site without its gaugings.
        partial = os.path.join(root, "partial")
        os.makedirs(partial)
        for name in ("channel.geo", "record.tqx"):
            shutil.copy(os.path.join(source, "examples/site", name), partial)
        subprocess.run([rate_site, partial, os.path.join(root, "empty")], env=env,
                       capture_output=True)
        empty = os.path.join(root, "empty", "Sample Creek", "rating.tqdata")
        sources_before = instantaneous_sources(rating)
        csv = os.path.join(root, "gaugings.csv")
        with open(csv, "w") as f:
            # Within the record: each is matched, so the analysis uses five more.
            f.write("Year,Month,Day,Hour,Minute,Discharge\n2024,5,1,14,0,17.5\n"
                    "2024,5,1,18,30,21.25\n2024,5,2,6,45,14.75\n2024,5,2,15,0,24.5\n"
                    "2024,5,3,10,15,19\n")
        script = os.path.join(root, "script.txt")
        with open(script, "w") as f:
            f.write(SCRIPT.replace("READY", READY).replace("RATING", rating).replace("CSV", csv).replace("EMPTY", empty))
        transcript = os.path.join(root, "transcript.txt")
        errors = os.path.join(root, "errors.txt")
        with open(script) as stdin, open(transcript, "w") as stdout, open(errors, "w") as stderr:
            run = subprocess.Popen([program, "--script"], cwd=work, env=env, stdin=stdin,
                                   stdout=stdout, stderr=stderr)
        def diagnose():
            print("transcript:\n" + open(transcript).read())
            print("errors:\n" + "\n".join(l for l in open(errors).read().splitlines()
                                           if "a11y bus" not in l and l.strip()))
            print("program exit code: %s" % run.poll())
        begin("smoke test", diagnose)
        try:
            def frame():
                if run.poll() is not None:
                    fail("the program ended before its window showed")
                found = subprocess.run(["xdotool", "search", "--name", "^" + TITLE + "$"],
                                       capture_output=True, text=True).stdout.split()
                return int(found[0]) if found else None
            window = wait_for("the main window", frame)
            # Every step of the script, each with its page loads and web processes.
            wait_for("the end of the script",
                     lambda: "end of script" in open(transcript).read(), 3)
            shot = os.path.join(root, "shot.png")

            def drawn():
                # Not blank, and the session window's orange caption bar shows.
                subprocess.run(["import", "-window", str(window), shot], check=True,
                               capture_output=True)
                deviation = subprocess.run(
                    ["convert", shot, "-format", "%[fx:standard_deviation]", "info:"],
                    capture_output=True, text=True).stdout
                orange = subprocess.run(
                    ["convert", shot, "-fuzz", "10%", "-fill", "black", "+opaque",
                     "rgb(255,165,0)", "-fill", "white", "-opaque", "rgb(255,165,0)", "-format",
                     "%[fx:mean]", "info:"], capture_output=True, text=True).stdout
                return float(deviation or 0) > 0.01 and float(orange or 0) > 0.002
            wait_for("the rating's window to be drawn", drawn)  # in the second language
            # Help opened the guide with the desktop's viewer; so does F1.
            guide = os.path.join(work, "QuickStart.pdf") + "\n"
            read = lambda: open(opened).read() if os.path.exists(opened) else ""
            wait_for("the guide to be opened", lambda: read() == guide)
            subprocess.run(["xdotool", "windowfocus", "--sync", str(window)], capture_output=True)
            subprocess.run(["xdotool", "key", "F1"], check=True, capture_output=True)
            wait_for("F1 to open the guide", lambda: read() == guide * 2)
            if os.environ.get("TESSARON_SMOKE_SHOT"):
                shutil.copy(shot, os.environ["TESSARON_SMOKE_SHOT"])
            # Ctrl+T shows the Tutorial, its page filling the window: text on the page's white,
            # hardly any of the window's own grey left around a page smaller than the window.
            subprocess.run(["xdotool", "key", "ctrl+t"], check=True, capture_output=True)

            def tutorial():
                found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                        "^Tutorial$"], capture_output=True, text=True)
                return int(found.stdout.split()[0]) if found.stdout.split() else None
            tutorial_window = wait_for("the Tutorial window", tutorial)
            tutorial_shot = os.path.join(root, "tutorial.png")

            def tutorial_drawn():
                subprocess.run(["import", "-window", str(tutorial_window), tutorial_shot],
                               check=True, capture_output=True)
                deviation = subprocess.run(
                    ["convert", tutorial_shot, "-format", "%[fx:standard_deviation]", "info:"],
                    capture_output=True, text=True).stdout
                grey = subprocess.run(
                    ["convert", tutorial_shot, "-fuzz", "1%", "-fill", "black", "+opaque",
                     "rgb(246,245,244)", "-fill", "white", "-opaque", "rgb(246,245,244)",
                     "-format", "%[fx:mean]", "info:"], capture_output=True, text=True).stdout
                return float(deviation or 0) > 0.01 and float(grey or 1) < 0.05
            wait_for("the Tutorial's page to fill its window", tutorial_drawn)
            if os.environ.get("TESSARON_SMOKE_TUTORIAL_SHOT"):
                shutil.copy(tutorial_shot, os.environ["TESSARON_SMOKE_TUTORIAL_SHOT"])
            if not web_processes(processes_marked(marker)):
                fail("no web process shows the pages")
            code = close_and_wait(run, window)
        finally:
            stop(run)
        text = open(transcript).read()
        if code != 0:
            fail("the program ended with %d:\n%s" % (code, text))
        for expected in ('dialog "Import Data"', "  -> accepted", '-> "imported"',
                         '-> ["Analysis.htm",true]', '-> "clicked"',
                         '-> ["Commencer ici",["Jaugeages : pas encore de jaugeages. Corriger"]]'):
            if expected not in text:
                fail("the transcript lacks %r:\n%s" % (expected, text))
        if "script error" in text or "COM error" in text:
            fail("the script failed:\n" + text)
        # The Analysis page shows the new state: five more measurements used after the import.
        counts = [line.rsplit('-> "samples ', 1)[1].rstrip('"') for line in text.splitlines()
                  if '-> "samples ' in line]
        counts = [int(c) for c in counts if c.isdigit()]
        if len(counts) != 2 or counts[1] != counts[0] + 5:
            fail("the Analysis page does not show the five new measurements used:\n" + text)
        added = instantaneous_sources(rating) - sources_before
        if added != 5:
            fail("the rating file holds %d new measurements, not 5:\n%s" % (added, text))
        left = wait_for("the web processes to end",
                        lambda: not web_processes(processes_marked(marker)) or None)
        print("smoke test: passed")
        return 0 if left else 1
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
