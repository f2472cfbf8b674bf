"""The desktop program end to end: started with a display in a working folder of its own, its
main window is found by its title, shows its start page (a screenshot that is not blank), and
a close request ends it with exit code 0, leaving no web process behind.

    smoke_test.py <tessaron> <source folder> <registry of the build>

Run under a display of its own (scripts/xvfb-test); exit code 77 (skipped) without xdotool or
ImageMagick's import."""
import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time
import uuid

TITLE = "Kestrin Tessaron v1.21"


def fail(why):
    print("smoke test: " + why)
    sys.exit(1)


def wait_for(what, check, seconds=30.0):
    """Polls `check` until it answers something true, for at most `seconds`."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = check()
        if found:
            return found
        time.sleep(0.1)
    fail("timed out waiting for " + what)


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


def main():
    if len(sys.argv) != 4:
        fail("usage: smoke_test.py <tessaron> <source folder> <registry>")
    program, source, registry = sys.argv[1:]
    for tool in ("xdotool", "import", "convert"):
        if not shutil.which(tool):
            print("smoke test: %s is missing: skipped" % tool)
            sys.exit(77)
    root = tempfile.mkdtemp(prefix="tessaron-smoke-")
    try:
        work = os.path.join(root, "work")
        shutil.copytree(os.path.join(source, "Resources"), os.path.join(work, "Resources"))
        shutil.copy(os.path.join(source, "app/shell/data/AppSettings.conf"), work)
        languages = os.path.join(root, "common", "Kestrin Shared", "Dialectra2")
        os.makedirs(languages)
        shutil.copy(os.path.join(source, "app/shell/data/English.xml"), languages)
        shutil.copy(registry, os.path.join(root, "registry"))
        marker = "TESSARON_SMOKE=" + uuid.uuid4().hex
        env = dict(os.environ)
        env.update({"KESTRIN_REGISTRY": os.path.join(root, "registry"),
                    "XDG_CONFIG_HOME": os.path.join(root, "config"),
                    "XDG_DATA_HOME": os.path.join(root, "data"),
                    "XDG_CACHE_HOME": os.path.join(root, "cache"),
                    "KESTRIN_COMMON_FILES": os.path.join(root, "common"),
                    "HOME": root, "NO_AT_BRIDGE": "1",
                    "TESSARON_SMOKE": marker.split("=", 1)[1]})
        run = subprocess.Popen([program], cwd=work, env=env, stdin=subprocess.DEVNULL)
        try:
            def frame():
                found = subprocess.run(["xdotool", "search", "--name", "^" + TITLE + "$"],
                                       capture_output=True, text=True).stdout.split()
                return int(found[0]) if found else None
            window = wait_for("the main window", frame)
            shot = os.path.join(root, "shot.png")

            def drawn():
                # The page's text on its background: the picture varies.
                subprocess.run(["import", "-window", str(window), shot], check=True,
                               capture_output=True)
                deviation = subprocess.run(
                    ["convert", shot, "-format", "%[fx:standard_deviation]", "info:"],
                    capture_output=True, text=True).stdout
                return float(deviation or 0) > 0.01
            wait_for("the start page to be drawn", drawn)
            if not web_processes(processes_marked(marker)):
                fail("no web process shows the pages")
            send_close_request(window)
            code = run.wait(timeout=30)
        finally:
            if run.poll() is None:
                run.kill()
                run.wait()
        if code != 0:
            fail("the program ended with %d" % code)
        left = wait_for("the web processes to end",
                        lambda: not web_processes(processes_marked(marker)) or None, 10)
        print("smoke test: passed")
        return 0 if left else 1
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
