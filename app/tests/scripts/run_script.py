#!/usr/bin/env python3
"""Runs one script document against the real pellix program.

The program starts offscreen, in fixture mode unless the document says
`fixtures: false`, with private XDG folders and the automation server on a
free loopback port with a random token. The steps of `flow` go to the server
in order, one request each; the first step that fails ends the run with the
step, its reply and the path of a screenshot taken then. After the last step
the program gets SIGTERM and must end with 0.

A document is YAML:

    # The user flow, in comment lines at the top.
    fixtures: true          # optional, default true
    env: {NAME: value}      # optional: more environment for the program
    preferences: {key: text}  # optional: stored preferences it starts with
    skip: "reason"          # optional: the run is reported as skipped
    pages:                  # optional: loopback pages, as {path: html}
      /a.html: "<title>A</title>"
    flow:
      - input: {id: address, text: news.example}
      - restart:            # the runner's own step: SIGTERM, then start again
                            # with the same folders
      - expect_file: {name: report.pdf, size: 1495}   # the runner's own step:
                            # a file in the fixture downloads folder
      - expect_library: {table: history, has: [weather.example], lacks: [news.example]}
                            # the runner's own step: once rows whose url holds
                            # each "has" text are in the library file, none
                            # holds a "lacks" text
      - { ...any other step: op name and its fields... }

In every text of a step, "{site}" stands for the loopback pages' address
(for example "http://127.0.0.1:41234") and "{host}" for its host and port
("127.0.0.1:41234"), as a person types it.

usage: run_script.py PATH_TO_PELLIX SCRIPT.yaml [FAILURE_FOLDER]
"""

import base64
import http.server
import json
import os
import secrets
import shutil
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

import yaml

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "smoke"))
from automation import free_port, send_step  # noqa: E402

SKIPPED = 77  # CTest's SKIP_RETURN_CODE for these tests
APP_ID = "org.Kestrum.app.Pellix"  # names the program's folders
START_DEADLINE_SECS = 60
STEP_DEADLINE_SECS = 90  # beyond any step's own time-out; the server answers first
EXIT_DEADLINE_SECS = 30


class Failure(Exception):
    pass


class Pages:
    """A loopback site serving the document's pages, with text/html."""

    def __init__(self, pages):
        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                body = pages.get(self.path.split("?")[0])
                data = body.encode() if body is not None else b""
                self.send_response(200 if body is not None else 404)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.address = f"http://127.0.0.1:{self.server.server_address[1]}"


class Browser:
    """One pellix process; its folders outlive it, so a restart finds its state."""

    def __init__(self, program, home, fixtures, extra_env):
        self.program = program
        self.home = home
        self.fixtures = fixtures
        self.extra_env = extra_env
        self.process = None
        self.log_path = os.path.join(home, "pellix.log")

    def start(self):
        runtime = os.path.join(self.home, "runtime")
        os.makedirs(runtime, 0o700, exist_ok=True)
        self.port, self.token = free_port(), secrets.token_hex(16)
        env = dict(os.environ, HOME=self.home, XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="offscreen",
                   XDG_DATA_HOME=os.path.join(self.home, "data"),
                   XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                   XDG_CACHE_HOME=os.path.join(self.home, "cache"),
                   VUROSCRIPT_PORT=str(self.port), VUROSCRIPT_TOKEN=self.token)
        env.pop("PELLIX_START_URL", None)
        env.pop("PELLIX_FIXTURES", None)
        env.pop("PELLIX_BLOCKING", None)
        if self.fixtures:
            env["PELLIX_FIXTURES"] = "1"
        env.update(self.extra_env)
        if os.geteuid() == 0:
            env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"  # the engine refuses root otherwise
        log = open(self.log_path, "a")
        self.process = subprocess.Popen([self.program], env=env, stdout=log, stderr=subprocess.STDOUT)
        log.close()
        self.wait_for_server()

    def wait_for_server(self):
        deadline = time.monotonic() + START_DEADLINE_SECS
        while True:
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                return
            except OSError:
                pass
            if time.monotonic() > deadline:
                raise Failure(f"the automation server did not listen within {START_DEADLINE_SECS} s")
            # Waiting on the process doubles as the pause between attempts.
            try:
                code = self.process.wait(0.05)
                raise Failure(f"pellix ended with {code} before its automation server listened")
            except subprocess.TimeoutExpired:
                pass

    def ask(self, step):
        line = send_step(self.port, self.token, step, STEP_DEADLINE_SECS)
        if not line:
            raise Failure(f"no reply (pellix {'ended' if self.process.poll() is not None else 'closed the connection'})")
        return json.loads(line)

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        try:
            code = self.process.wait(EXIT_DEADLINE_SECS)
        except subprocess.TimeoutExpired:
            raise Failure(f"pellix did not end within {EXIT_DEADLINE_SECS} s of SIGTERM")
        if code != 0:
            raise Failure(f"pellix ended with {code} after SIGTERM")

    def kill(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def write_preferences(home, preferences):
    def escaped(text):
        return (str(text).replace("\\", "\\\\").replace("=", "\\e")
                .replace("\n", "\\n").replace("\r", "\\r"))
    folder = os.path.join(home, "config", APP_ID)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "preferences.store"), "w", encoding="utf-8") as store:
        for key, value in preferences.items():
            store.write(f"{escaped(key)}={escaped(value)}\n")


def substitute(value, site):
    if isinstance(value, str):
        return value.replace("{site}", site).replace("{host}", site.split("://", 1)[1])
    if isinstance(value, list):
        return [substitute(item, site) for item in value]
    if isinstance(value, dict):
        return {key: substitute(item, site) for key, item in value.items()}
    return value


def step_of(entry):
    if not isinstance(entry, dict) or len(entry) != 1:
        raise Failure(f"a step is a mapping of one op name to its fields, not {entry!r}")
    (op, fields), = entry.items()
    return op, dict(fields or {})


def expect_file(home, fields):
    folder = os.path.join(home, "cache", APP_ID, "fixture-downloads")
    path = os.path.join(folder, fields["name"])
    deadline = time.monotonic() + float(fields.get("timeout_secs", 10))
    pause = threading.Event()
    while not (os.path.isfile(path) and ("size" not in fields or os.path.getsize(path) == fields["size"])):
        if time.monotonic() > deadline:
            found = sorted(os.listdir(folder)) if os.path.isdir(folder) else "no folder"
            raise Failure(f"expect_file: no {fields['name']} of the expected size in {folder}; found {found}")
        pause.wait(0.05)  # a poll interval, bounded by the deadline above


def library_urls(home, table):
    path = os.path.join(home, "data", APP_ID, "library.db")
    if not os.path.isfile(path):
        return []
    try:
        with sqlite3.connect(f"file:{path}?mode=ro", uri=True, timeout=5) as library:
            return [row[0] for row in library.execute(f'SELECT url FROM "{table}"')]
    except sqlite3.Error:
        return []  # not created yet


def expect_library(home, fields):
    table = fields["table"]
    if table not in ("history", "bookmarks"):
        raise Failure(f"expect_library: no table {table}")
    deadline = time.monotonic() + float(fields.get("timeout_secs", 10))
    pause = threading.Event()
    while True:
        urls = library_urls(home, table)
        if all(any(text in url for url in urls) for text in fields.get("has", [])):
            break
        if time.monotonic() > deadline:
            raise Failure(f"expect_library: {table} holds {urls}, not every one of {fields.get('has')}")
        pause.wait(0.05)  # a poll interval, bounded by the deadline above
    unwanted = [url for url in urls for text in fields.get("lacks", []) if text in url]
    if unwanted:
        raise Failure(f"expect_library: {table} holds {unwanted}")


def screenshot(browser, failures, name):
    try:
        reply = browser.ask({"op": "screenshot", "name": name})
    except (OSError, Failure, ValueError) as error:
        return f"(no screenshot: {error})"
    if not reply.get("png_base64"):
        return f"(no screenshot: {reply.get('error', 'no image')})"
    os.makedirs(failures, exist_ok=True)
    path = os.path.join(failures, name + ".png")
    with open(path, "wb") as out:
        out.write(base64.b64decode(reply["png_base64"]))
    return path


def run(program, script_path, failures):
    with open(script_path, encoding="utf-8") as source:
        document = yaml.safe_load(source)
    name = os.path.splitext(os.path.basename(script_path))[0]
    if document.get("skip"):
        print(f"skipped: {document['skip']}")
        return SKIPPED

    pages = Pages(document.get("pages") or {})
    home = tempfile.mkdtemp(prefix=f"pellix-script-{name}-")
    extra_env = {str(key): str(value) for key, value in (document.get("env") or {}).items()}
    browser = Browser(program, home, document.get("fixtures", True), extra_env)
    number = 0
    try:
        if document.get("preferences"):
            write_preferences(home, document["preferences"])
        browser.start()
        for number, entry in enumerate(document["flow"], 1):
            op, fields = step_of(entry)
            fields = substitute(fields, pages.address)
            if op == "restart":
                browser.stop()
                browser.start()
                continue
            if op == "expect_file":
                expect_file(home, fields)
                continue
            if op == "expect_library":
                expect_library(home, fields)
                continue
            reply = browser.ask(dict(fields, op=op))
            if reply.get("ok") is not True:
                shot = screenshot(browser, failures, f"{name}-step{number}")
                raise Failure(f"step {number} {json.dumps({op: fields})}\n  reply: {json.dumps(reply)}\n"
                              f"  screenshot: {shot}")
        browser.stop()
        return 0
    except Failure as failure:
        print(f"{name}: {failure}", file=sys.stderr)
        print_log_tail(browser.log_path)
        return 1
    finally:
        browser.kill()
        pages.server.shutdown()
        shutil.rmtree(home, ignore_errors=True)


def print_log_tail(path, lines=30):
    try:
        with open(path, encoding="utf-8", errors="replace") as log:
            tail = log.readlines()[-lines:]
    except OSError:
        return
    print("--- pellix output (last lines) ---", file=sys.stderr)
    sys.stderr.writelines(tail)


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    failures = sys.argv[3] if len(sys.argv) == 4 else os.path.join(tempfile.gettempdir(), "pellix-script-failures")
    return run(sys.argv[1], sys.argv[2], failures)


if __name__ == "__main__":
    sys.exit(main())
