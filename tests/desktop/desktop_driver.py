"""What the desktop tests share: the program's working folder, failing with what was seen,
waiting on an event within the deadline, xdotool, a window manager's close request, and the
program driven through its script channel with the sample site's rating open."""
import ctypes
import os
import pathlib
import shutil
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent))

from deadline import deadline  # noqa: E402

TITLE = "Kestrin Tessaron v1.21"

# The test's name in its messages, and what it shows when it fails (set by `begin`).
_TEST = {"name": "desktop test", "diagnose": None}


def begin(name, diagnose=None):
    """Names the test in its messages; `diagnose()` runs before a failure ends it."""
    _TEST.update(name=name, diagnose=diagnose)


def fail(why):
    print(_TEST["name"] + ": " + why)
    if _TEST["diagnose"]:
        _TEST["diagnose"]()
    sys.exit(1)


def wait_for(what, check, times=1):
    """Polls `check` until it answers something true, for at most `times` the deadline."""
    seconds = deadline() * times
    until = time.monotonic() + seconds
    while time.monotonic() < until:
        found = check()
        if found:
            return found
        time.sleep(0.1)
    fail("waited %.0f s for %s (TESSARON_DEADLINE_SCALE raises the deadline)" % (seconds, what))


def xdotool(*args):
    return subprocess.run(["xdotool"] + [str(a) for a in args], capture_output=True,
                          text=True).stdout


def send_close_request(window_id):
    """Sends WM_DELETE_WINDOW, as a window manager's close box does."""
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    display = x11.XOpenDisplay(None)
    if not display:
        fail("cannot open the display")

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]

    event = Event()
    event.client.type = 33  # ClientMessage
    event.client.window = window_id
    event.client.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.client.format = 32
    event.client.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.c_void_p]
    x11.XSendEvent(display, window_id, 0, 0, ctypes.byref(event))
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XFlush(display)
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay(display)


def arguments(test, script):
    """The arguments of a desktop test of the sample rating: the program, rate_site, the
    source folder and the build's registry. Exits 77 (skipped) without xdotool."""
    if len(sys.argv) != 5:
        fail("usage: %s <tessaron> <rate_site> <source folder> <registry>" % script)
    if not shutil.which("xdotool"):
        print("%s: xdotool is missing: skipped" % test)
        sys.exit(77)
    return sys.argv[1:]


def program_folder(root, source, registry):
    """Makes the program's working folder `root`/work (its Resources and defaults), the English
    texts, a copy of the build's registry and the settings, data and cache folders under
    `root`; answers the folder and the environment the program runs in."""
    work = os.path.join(root, "work")
    shutil.copytree(os.path.join(source, "Resources"), os.path.join(work, "Resources"))
    shutil.copy(os.path.join(source, "app/shell/data/AppSettings.conf"), work)
    languages = os.path.join(root, "common", "Kestrin Shared", "Dialectra2")
    os.makedirs(languages)
    shutil.copy(os.path.join(source, "app/shell/data/English.xml"), languages)
    shutil.copy(registry, os.path.join(root, "registry"))
    env = dict(os.environ)
    env.update({"KESTRIN_REGISTRY": os.path.join(root, "registry"),
                "XDG_CONFIG_HOME": os.path.join(root, "config"),
                "XDG_DATA_HOME": os.path.join(root, "data"),
                "XDG_CACHE_HOME": os.path.join(root, "cache"),
                "KESTRIN_COMMON_FILES": os.path.join(root, "common"),
                "HOME": root, "NO_AT_BRIDGE": "1"})
    return work, env


def stop(run):
    """Kills the program `run` if it still runs."""
    if run.poll() is None:
        run.kill()
        run.wait()


def close_and_wait(run, window):
    """Sends the main window a close request (and ends the script on standard input) and
    answers the program's exit code; the test fails if it still runs after the deadline."""
    try:
        send_close_request(window)
        if run.stdin:
            run.stdin.close()
        try:
            return run.wait(timeout=deadline())
        except subprocess.TimeoutExpired:
            fail("waited %.0f s for the program to end after its close request" % deadline())
    finally:
        stop(run)


class ScriptedProgram:
    """The program started in `work` with its script channel fed as the test goes; its
    transcript, in `root`, shows when the test named `name` fails."""

    def __init__(self, name, program, work, env, root):
        self.transcript = os.path.join(root, "transcript.txt")
        begin(name, lambda: print("transcript:\n" + self.text()))
        with open(self.transcript, "w") as stdout:
            self.run = subprocess.Popen([program, "--script"], cwd=work, env=env,
                                        stdin=subprocess.PIPE, stdout=stdout,
                                        stderr=subprocess.DEVNULL, text=True)

    def say(self, line):
        self.run.stdin.write(line + "\n")
        self.run.stdin.flush()

    def text(self):
        return open(self.transcript).read()

    def lines(self, lead):
        """The transcript's lines that begin with `lead`, without it."""
        return [line[len(lead):] for line in self.text().splitlines() if line.startswith(lead)]

    def main_window(self):
        """Waits for the main window to show and answers its id."""
        def shown():
            if self.run.poll() is not None:
                fail("the program ended before its window showed")
            found = xdotool("search", "--onlyvisible", "--name", "^" + TITLE + "$").split()
            return int(found[0]) if found else None
        return wait_for("the main window", shown)

    def open_sample_rating(self, rate_site, source, root, env):
        """Makes the sample site in `root` with `rate_site` and opens its rating; waits until
        it is open."""
        site = os.path.join(root, "site")
        subprocess.run([rate_site, os.path.join(source, "examples/site"), site], env=env,
                       check=True, capture_output=True)
        self.say('command OpenDataSession "%s"' % os.path.join(site, "Sample Creek",
                                                                "rating.tqdata"))
        wait_for("the rating to open", lambda: self.lines("  -> done"))
