#!/usr/bin/env python3
"""Starts the real pellix program offscreen in fixture mode, with the
automation server on loopback, opens a page served by this script and waits
until the page reports that it has loaded; then checks through the
automation server that the tab list is mounted (and that a wrong token is
refused), and that SIGTERM ends the program cleanly.

usage: pellix_smoke.py PATH_TO_PELLIX
"""

import http.server
import json
import os
import secrets
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading

DEADLINE_SECS = 60

PAGE = b"""<!doctype html><html><head><title>Smoke page</title></head>
<body onload="fetch('/loaded')"><h1>Smoke page</h1></body></html>"""


class Site(http.server.BaseHTTPRequestHandler):
    loaded = threading.Event()

    def do_GET(self):
        if self.path == "/loaded":
            Site.loaded.set()
        body = PAGE if self.path == "/page.html" else b""
        self.send_response(200 if body or self.path == "/loaded" else 404)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def ask(port, token, step):
    with socket.create_connection(("127.0.0.1", port), timeout=DEADLINE_SECS) as conn:
        request = json.dumps({"token": token, "step": step}, separators=(",", ":"))
        conn.sendall(request.encode() + b"\n")
        return json.loads(conn.makefile("r", encoding="utf-8").readline())


def main():
    program = sys.argv[1]
    site = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Site)
    threading.Thread(target=site.serve_forever, daemon=True).start()
    home = tempfile.mkdtemp(prefix="pellix-smoke-")
    runtime = os.path.join(home, "runtime")
    os.mkdir(runtime, 0o700)
    port, token = free_port(), secrets.token_hex(16)
    env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="offscreen",
               XDG_DATA_HOME=os.path.join(home, "data"), XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_CACHE_HOME=os.path.join(home, "cache"), PELLIX_FIXTURES="1",
               PELLIX_START_URL=f"http://127.0.0.1:{site.server_address[1]}/page.html",
               VUROSCRIPT_PORT=str(port), VUROSCRIPT_TOKEN=token)
    if os.geteuid() == 0:
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"  # the engine refuses root otherwise
    browser = subprocess.Popen([program], env=env)
    try:
        if not Site.loaded.wait(DEADLINE_SECS):
            print("the page did not load in time", file=sys.stderr)
            return 1
        if browser.poll() is not None:
            print(f"pellix ended early with {browser.returncode}", file=sys.stderr)
            return 1

        refused = ask(port, "not-the-token", {"op": "wait_idle"})
        if refused.get("ok") is not False or "bad token" not in refused.get("error", ""):
            print(f"a wrong token was not refused: {refused}", file=sys.stderr)
            return 1
        # The window's tab list is mounted under its element id.
        answered = ask(port, token, {"op": "wait_for", "id": "tabs", "timeout_secs": DEADLINE_SECS})
        if answered.get("ok") is not True:
            print(f"the tab list was not found: {answered}", file=sys.stderr)
            return 1

        browser.send_signal(signal.SIGTERM)
        code = browser.wait(DEADLINE_SECS)
        if code != 0:
            print(f"pellix ended with {code} after SIGTERM", file=sys.stderr)
            return 1
        return 0
    finally:
        if browser.poll() is None:
            browser.kill()
            browser.wait()
        site.shutdown()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
