"""Headless Chromium driven over its DevTools protocol on a pipe
(--remote-debugging-pipe: no port, no network), for the checks that open the
workflow's pages as a reader would (check_report.py, check_cohort_page.py).

    with devtools.chromium(path) as browser:
        page = devtools.Page(browser, "page.html")
        page.until("document.querySelector('svg')")
        page.errors()            # the page's JavaScript errors so far

Stdlib only.
"""
import base64
import contextlib
import json
import os
import select
import shutil
import subprocess
import tempfile
import time
import urllib.parse

FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--window-size=1400,1000"]


class Browser:
    """Chromium with its DevTools protocol on file descriptors 3 (commands in)
    and 4 (replies and events out), messages separated by NUL bytes."""

    def __init__(self, chromium, profile):
        to_chrome_r, self.to_chrome = os.pipe()
        self.from_chrome, from_chrome_w = os.pipe()

        # Chromium reads fd 3 and writes fd 4. The pipe ends may themselves be 3
        # or 4, so they are first copied out of the way; every other
        # descriptor of this process is closed on exec.
        def fds():
            a, b = os.dup(to_chrome_r), os.dup(from_chrome_w)
            os.dup2(a, 3)
            os.dup2(b, 4)
            os.set_inheritable(3, True)
            os.set_inheritable(4, True)

        self.proc = subprocess.Popen(
            [chromium] + FLAGS + [f"--user-data-dir={profile}", "--remote-debugging-pipe", "about:blank"],
            close_fds=False, preexec_fn=fds,
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_chrome_r)
        os.close(from_chrome_w)
        self.buf = b""
        self.next_id = 0
        self.events = []

    def _read(self, timeout):
        ready, _, _ = select.select([self.from_chrome], [], [], timeout)
        if not ready:
            return False
        chunk = os.read(self.from_chrome, 1 << 20)
        if not chunk:
            raise RuntimeError("Chromium closed the DevTools pipe")
        self.buf += chunk
        return True

    def _messages(self):
        while b"\0" in self.buf:
            raw, self.buf = self.buf.split(b"\0", 1)
            yield json.loads(raw)

    def drain(self):
        """Takes in every event Chromium has sent so far."""
        while self._read(0):
            pass
        for m in self._messages():
            self.events.append(m)

    def send(self, method, params=None, session=None, timeout=30):
        self.next_id += 1
        msg = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            msg["sessionId"] = session
        os.write(self.to_chrome, json.dumps(msg).encode() + b"\0")
        deadline = time.time() + timeout
        while True:
            for m in self._messages():
                if m.get("id") == self.next_id:
                    if "error" in m:
                        raise RuntimeError(f"{method}: {m['error']}")
                    return m.get("result", {})
                self.events.append(m)
            if time.time() > deadline:
                raise RuntimeError(f"{method}: no answer in {timeout} s")
            self._read(1)

    def wait_event(self, name, timeout=30):
        deadline = time.time() + timeout
        while True:
            for i, m in enumerate(self.events):
                if m.get("method") == name:
                    del self.events[i]
                    return m
            for m in self._messages():
                self.events.append(m)
            if any(m.get("method") == name for m in self.events):
                continue
            if time.time() > deadline:
                raise RuntimeError(f"no {name} in {timeout} s")
            self._read(1)

    def close(self):
        try:
            self.send("Browser.close", timeout=5)
        except Exception:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


@contextlib.contextmanager
def chromium(path=None):
    """A headless Chromium (PATH's chromium unless a path is given) with a
    profile of its own, closed and its profile removed at the end."""
    path = path or shutil.which("chromium") or "chromium"
    profile = tempfile.mkdtemp(prefix="spine-chromium-")
    browser = Browser(path, profile)
    try:
        yield browser
    finally:
        browser.close()
        shutil.rmtree(profile, ignore_errors=True)


class Page:
    """A tab that has loaded a local file; its script errors are recorded from
    before the page's first script runs."""

    def __init__(self, browser, path, timeout=60):
        self.browser = browser
        target = browser.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = browser.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        browser.send("Page.enable", session=self.session)
        browser.send("Runtime.enable", session=self.session)
        self.started = time.time()
        browser.send("Page.navigate", {"url": "file://" + urllib.parse.quote(os.path.abspath(path))},
                     session=self.session)
        browser.wait_event("Page.loadEventFired", timeout=timeout)

    def send(self, method, params=None, timeout=30):
        return self.browser.send(method, params, session=self.session, timeout=timeout)

    def js(self, expression, timeout=30):
        """The value of a JavaScript expression (promises awaited)."""
        r = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True, "awaitPromise": True},
                      timeout=timeout)
        if "exceptionDetails" in r:
            d = r["exceptionDetails"]
            text = d.get("exception", {}).get("description") or d.get("text")
            raise RuntimeError(f"{expression.strip()[:60]}...: {text}")
        return r["result"].get("value")

    def until(self, expression, timeout=20):
        """The expression's value once it is true, or None after timeout s."""
        deadline = time.time() + timeout
        while True:
            value = self.js(expression)
            if value or time.time() > deadline:
                return value or None
            time.sleep(0.05)

    def screenshot(self, path):
        shot = self.send("Page.captureScreenshot", {"format": "png"})
        with open(path, "wb") as f:
            f.write(base64.b64decode(shot["data"]))

    def errors(self):
        """The page's uncaught exceptions (rejected promises among them) and
        console.error messages so far, one line each."""
        self.browser.drain()
        found = []
        for m in self.browser.events:
            if m.get("sessionId") != self.session:
                continue
            p = m.get("params", {})
            if m.get("method") == "Runtime.exceptionThrown":
                d = p.get("exceptionDetails", {})
                found.append(d.get("exception", {}).get("description") or d.get("text", "exception"))
            elif m.get("method") == "Runtime.consoleAPICalled" and p.get("type") == "error":
                found.append(" ".join(str(a.get("value", a.get("description", ""))) for a in p.get("args", [])))
        return found


def mouse(page, kind, x, y):
    """A real mouse event at page coordinates (x, y): kind is mouseMoved,
    mousePressed or mouseReleased."""
    params = {"type": kind, "x": x, "y": y}
    if kind != "mouseMoved":
        params.update(button="left", clickCount=1)
    page.send("Input.dispatchMouseEvent", params)


def click(page, x, y):
    mouse(page, "mouseMoved", x, y)
    mouse(page, "mousePressed", x, y)
    mouse(page, "mouseReleased", x, y)
