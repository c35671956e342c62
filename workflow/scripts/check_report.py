#!/usr/bin/env python3
"""Opens the workflow's HTML report in headless Chromium, as a reader would,
and checks that it shows what it should.

    check_report.py REPORT.html SUMMARY.tsv SCREENSHOT_DIR [CHROMIUM]

Chromium is driven over its DevTools protocol on a pipe (--remote-debugging-pipe:
no port, no network). Checks:
  - the page's own scripts run: the report application draws its menu;
  - the first page holds the summary table: the header of SUMMARY.tsv and one
    row a pair, cell for cell;
  - every pair has a plot among the results, and each plot, shown the way the
    report's view button shows it, loads and decodes in the browser (a
    complete image with a size); a screenshot of each goes to SCREENSHOT_DIR;
  - every pair has its inversion table, a page with one row an inversion.
Prints one line a check ("ok: ..." or "FAILED: ...") and "N passed, N failed";
exits 1 when any check failed.
"""
import base64
import json
import os
import select
import shutil
import subprocess
import sys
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


def main(argv):
    if len(argv) not in (4, 5):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    report, summary, shots = argv[1:4]
    chromium = argv[4] if len(argv) == 5 else (shutil.which("chromium") or "chromium")
    with open(summary) as f:
        table = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    pairs = [row[0] for row in table[1:]]
    os.makedirs(shots, exist_ok=True)

    passed = failed = 0

    def check(ok, what):
        nonlocal passed, failed
        if ok:
            passed += 1
            print(f"ok: {what}")
        else:
            failed += 1
            print(f"FAILED: {what}")
        return ok

    profile = tempfile.mkdtemp(prefix="spine-chromium-")
    browser = Browser(chromium, profile)
    try:
        target = browser.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = browser.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        browser.send("Page.enable", session=session)
        browser.send("Page.navigate", {"url": "file://" + urllib.parse.quote(os.path.abspath(report))}, session=session)
        browser.wait_event("Page.loadEventFired", timeout=60)

        def js(expression, timeout=30):
            r = browser.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                  "awaitPromise": True}, session=session, timeout=timeout)
            if "exceptionDetails" in r:
                raise RuntimeError(f"{expression[:60]}...: {r['exceptionDetails'].get('text')}")
            return r["result"].get("value")

        def until(expression, timeout=20):
            deadline = time.time() + timeout
            while time.time() < deadline:
                value = js(expression)
                if value:
                    return value
                time.sleep(0.2)
            return None

        check(until("!!document.querySelector('#app nav') && typeof app !== 'undefined'"),
              "the report's application runs and draws its menu")
        cells = until("""(() => {
            const t = [...document.querySelectorAll('#app table')]
                .find(t => [...t.querySelectorAll('th')].some(h => h.textContent.trim() == 'dcj_distance'));
            return t ? [...t.querySelectorAll('tr')].map(r => [...r.children].map(c => c.textContent.trim())) : null;
        })()""")
        check(cells is not None, "the first page shows the summary table")
        check(cells == table, f"the summary table shows results/summary.tsv: {len(table[0])} columns, "
                              f"{len(pairs)} pairs")
        shot = browser.send("Page.captureScreenshot", {"format": "png"}, session=session)
        with open(os.path.join(shots, "first-page.png"), "wb") as f:
            f.write(base64.b64decode(shot["data"]))

        results = js("Object.entries(results).map(([k, v]) => [k, v.mime_type, v.category, v.name])")
        plots = {name: key for key, mime, category, name in results if mime == "image/svg+xml"}
        pages = {name: key for key, mime, category, name in results if mime == "text/html"}
        for pair in pairs:
            key = plots.get(f"{pair}.svg")
            if not check(key is not None, f"{pair}: its plot is in the report"):
                continue
            # What the plot's view button does: show the image on the page.
            js(f"app.setView({{content: 'img', contentPath: results[{json.dumps(key)}].data_uri}})")
            size = until(f"""(() => {{
                const i = document.querySelector('#app img:not(nav img)');
                return i && i.complete && i.src == results[{json.dumps(key)}].data_uri && i.naturalWidth > 0
                    ? [i.naturalWidth, i.naturalHeight] : null;
            }})()""")
            check(size is not None and size[0] > 100 and size[1] > 100,
                  f"{pair}: the plot loads and renders ({size[0]} x {size[1]} px)" if size else
                  f"{pair}: the plot loads and renders")
            shot = browser.send("Page.captureScreenshot", {"format": "png"}, session=session)
            with open(os.path.join(shots, f"{pair}.png"), "wb") as f:
                f.write(base64.b64decode(shot["data"]))

            key = pages.get(f"{pair}.inversions.html")
            if not check(key is not None, f"{pair}: its inversion table is in the report"):
                continue
            uri = js(f"results[{json.dumps(key)}].data_uri")
            page = base64.b64decode(uri.split("base64,", 1)[1]).decode("utf-8")
            tsv = os.path.join(os.path.dirname(summary), pair, f"{pair}.inversions.tsv")
            with open(tsv) as f:
                inversions = sum(1 for line in f if line.strip()) - 1
            rows = page.count("<tr>") - 1 if inversions else 0
            check(rows == inversions and (inversions or "None." in page),
                  f"{pair}: the inversion table has its {inversions} inversion(s)")
    except RuntimeError as e:
        check(False, f"the browser: {e}")
    finally:
        browser.close()
        shutil.rmtree(profile, ignore_errors=True)
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
