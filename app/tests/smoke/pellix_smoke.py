#!/usr/bin/env python3
"""Starts the real pellix program offscreen in fixture mode, with the
automation server on loopback, opens a page served by this script and waits
until the page reports that it has loaded; then checks through the
automation server that the tab list is mounted (and that a wrong token is
refused), and that SIGTERM ends the program cleanly. A second start outside
fixture mode (library and session on disk) must end as cleanly.

usage: pellix_smoke.py PATH_TO_PELLIX
"""

import json
import os
import secrets
import shutil
import signal
import subprocess
import sys
import tempfile

from automation import reserve_port, send_step, wait_listening
from page_site import PageSite

DEADLINE_SECS = 60

PAGE = b"""<!doctype html><html><head><title>Smoke page</title></head>
<body onload="fetch('/loaded')"><h1>Smoke page</h1></body></html>"""




def ask(port, token, step):
    return json.loads(send_step(port, token, step, DEADLINE_SECS))


def main():
    # Fixture mode with the automation checks; then a plain start, which keeps
    # a library and a session on disk and must quit as cleanly.
    for fixtures in (True, False):
        code = run(sys.argv[1], fixtures)
        if code != 0:
            return code
    return 0


def run(program, fixtures):
    site = PageSite(PAGE)
    home = tempfile.mkdtemp(prefix="pellix-smoke-")
    runtime = os.path.join(home, "runtime")
    os.mkdir(runtime, 0o700)
    reservation, port = reserve_port()
    token = secrets.token_hex(16)
    env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="offscreen",
               XDG_DATA_HOME=os.path.join(home, "data"), XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_CACHE_HOME=os.path.join(home, "cache"),
               PELLIX_START_URL=site.url,
               VUROSCRIPT_PORT=str(port), VUROSCRIPT_TOKEN=token)
    if fixtures:
        env["PELLIX_FIXTURES"] = "1"
    if os.geteuid() == 0:
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"  # the engine refuses root otherwise
    browser = subprocess.Popen([program], env=env)
    try:
        if not site.loaded.wait(DEADLINE_SECS):
            print("the page did not load in time", file=sys.stderr)
            return 1
        if browser.poll() is not None:
            print(f"pellix ended early with {browser.returncode}", file=sys.stderr)
            return 1

        if fixtures and not automation_answers(port, token, browser):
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
        reservation.close()
        site.server.shutdown()
        shutil.rmtree(home, ignore_errors=True)


def automation_answers(port, token, browser):
    failure = wait_listening(port, browser, DEADLINE_SECS)
    if failure:
        print(failure, file=sys.stderr)
        return False
    refused = ask(port, "not-the-token", {"op": "wait_idle"})
    if refused.get("ok") is not False or "bad token" not in refused.get("error", ""):
        print(f"a wrong token was not refused: {refused}", file=sys.stderr)
        return False
    # The window's tab list is mounted under its element id.
    answered = ask(port, token, {"op": "wait_for", "id": "tabs", "timeout_secs": DEADLINE_SECS})
    if answered.get("ok") is not True:
        print(f"the tab list was not found: {answered}", file=sys.stderr)
        return False
    return True


if __name__ == "__main__":
    sys.exit(main())
