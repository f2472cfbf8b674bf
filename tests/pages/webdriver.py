"""A small WebDriver client on the standard library, for WebKit's own driver and its MiniBrowser."""

import json
import os
import pathlib
import shutil
import socket
import subprocess
import sys
import time
import urllib.error
import urllib.request

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent))

from deadline import deadline  # noqa: E402

MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"


class WebDriverError(Exception):
    pass


def driver_missing():
    """Why the driver cannot run here, or None."""
    if not shutil.which("WebKitWebDriver"):
        return "WebKitWebDriver is not installed"
    if not os.path.exists(MINIBROWSER):
        return "the MiniBrowser is not installed"
    return None


def _free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Browser:
    """One driver process and one browser session. `wait` is the deadline, in seconds, of
    what a script waits for in the page; the session's script timeout is a little longer."""

    def __init__(self):
        self.wait = deadline()
        self.port = _free_port()
        self.driver = subprocess.Popen(
            ["WebKitWebDriver", "--port=%d" % self.port],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        started_by = time.monotonic() + self.wait
        while True:
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                break
            except OSError:
                if time.monotonic() > started_by or self.driver.poll() is not None:
                    self.driver.kill()
                    raise WebDriverError("waited %.0f s for the driver to start" % self.wait)
                time.sleep(0.05)
        caps = {"capabilities": {"alwaysMatch": {
            "browserName": "MiniBrowser",
            "timeouts": {"script": int((self.wait + 10) * 1000)},
            "webkitgtk:browserOptions": {"binary": MINIBROWSER, "args": ["--automation"]}}}}
        try:
            self.session = self._request("POST", "/session", caps)["sessionId"]
        except Exception:
            self.driver.kill()
            raise

    def _request(self, method, path, body=None):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(
            "http://127.0.0.1:%d%s" % (self.port, path), data=data, method=method,
            headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=self.wait + 20) as response:
                answer = json.load(response)
        except urllib.error.HTTPError as e:
            answer = json.load(e)
            raise WebDriverError("%s %s: %s" % (method, path, answer.get("value")))
        return answer.get("value")

    def _session(self, method, path, body=None):
        return self._request(method, "/session/%s%s" % (self.session, path), body)

    def navigate(self, url):
        self._session("POST", "/url", {"url": url})

    def execute(self, script, *args):
        return self._session("POST", "/execute/sync", {"script": script, "args": list(args)})

    def execute_async(self, script, *args):
        return self._session("POST", "/execute/async", {"script": script, "args": list(args)})

    def close(self):
        try:
            self._session("DELETE", "")
        finally:
            self.driver.terminate()
            try:
                self.driver.wait(5)
            except subprocess.TimeoutExpired:
                self.driver.kill()
