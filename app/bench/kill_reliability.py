#!/usr/bin/env python3
"""Reliability under SIGKILL: starts pellix (outside fixture mode, with one
private home), lets it browse a chain of loopback pages so that it keeps
writing history, bookmarks a page through the automation server now and
then, kills it and everything it started with SIGKILL, and checks that the
library still opens (SQLite integrity check) and still holds every history
and bookmark row that an earlier check had seen committed, column for
column; once a library has been seen, a missing file fails the run.
Repeats KILLS times, then starts the browser once more and waits for a page
to load.

    QT_QPA_PLATFORM=offscreen app/bench/kill_reliability.py build/app/pellix [KILLS]
"""

import http.server
import os
import random
import secrets
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "smoke"))
from automation import reserve_port, send_step  # noqa: E402

DEADLINE_SECS = 60


class Chain(http.server.BaseHTTPRequestHandler):
    visits = 0
    changed = threading.Condition()

    def do_GET(self):
        parts = self.path.strip("/").split("/")
        if len(parts) == 2 and parts[0] == "seen":
            with Chain.changed:
                Chain.visits += 1
                Chain.changed.notify_all()
            body = b""
        elif len(parts) == 2 and parts[0] == "visit" and parts[1].isdigit():
            n = int(parts[1])
            body = (f"<!doctype html><title>Visit {n}</title><body onload=\"fetch('/seen/{n}');"
                    f"setTimeout(() => location = '/visit/{n + 1}', 50)\">Visit {n}</body>").encode()
        else:
            self.send_response(404)
            self.end_headers()
            return
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def wait_for_visits(count):
    with Chain.changed:
        target = Chain.visits + count
        return Chain.changed.wait_for(lambda: Chain.visits >= target, DEADLINE_SECS)


def bookmark_current_page(port, token):
    """Asks for the Bookmarks menu's add entry; a refusal or a closed
    connection only means this round adds no bookmark."""
    try:
        send_step(port, token, {"op": "menu", "id": "menu_add_bookmark"}, DEADLINE_SECS)
    except OSError:
        pass


def library_rows(home):
    """Every history and bookmark row, whole, by (table, id); None while the
    browser has not made its library yet."""
    found = [os.path.join(d, "library.db") for d, _, files in os.walk(home) if "library.db" in files]
    if not found:
        return None
    with sqlite3.connect(found[0]) as db:
        if db.execute("PRAGMA integrity_check").fetchone()[0] != "ok":
            raise RuntimeError("the library failed its integrity check")
        tables = {name for (name,) in db.execute("SELECT name FROM sqlite_master WHERE type = 'table'")}
        rows = {}
        for table in ("history", "bookmarks"):
            if table not in tables:
                continue
            cursor = db.execute(f'SELECT * FROM "{table}"')
            columns = [c[0] for c in cursor.description]
            for values in cursor:
                row = dict(zip(columns, values))
                rows[(table, row["id"])] = row
        return rows


def rows_lost_or_changed(seen, rows):
    """The committed rows seen earlier that are gone now, or differ in any column."""
    problems = []
    for key, before in sorted(seen.items(), key=lambda item: (item[0][0], item[0][1])):
        now = rows.get(key)
        if now is None:
            problems.append(f"{key[0]} row {key[1]} ({before.get('url')}) is gone")
        elif now != before:
            changed = {name: (before.get(name), now.get(name)) for name in before.keys() | now.keys()
                       if before.get(name) != now.get(name)}
            problems.append(f"{key[0]} row {key[1]} changed: {changed}")
    return problems


def main():
    program = sys.argv[1]
    kills = int(sys.argv[2]) if len(sys.argv) > 2 else 50
    site = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Chain)
    threading.Thread(target=site.serve_forever, daemon=True).start()
    home = tempfile.mkdtemp(prefix="pellix-kill-")
    runtime = os.path.join(home, "runtime")
    os.mkdir(runtime, 0o700)
    env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_CACHE_HOME=os.path.join(home, "cache"))
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    if os.geteuid() == 0:
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
    seen = None  # the rows of the last check, once there was a library
    page = 0
    try:
        for round_number in range(kills + 1):
            env["PELLIX_START_URL"] = f"http://127.0.0.1:{site.server_address[1]}/visit/{page}"
            page += 1000
            reservation, port = reserve_port()
            token = secrets.token_hex(16)
            env.update(VUROSCRIPT_PORT=str(port), VUROSCRIPT_TOKEN=token)
            browser = subprocess.Popen([program], env=env, start_new_session=True,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            loaded = wait_for_visits(1 if round_number == kills else random.randint(1, 6))
            if loaded and round_number < kills and random.random() < 0.5:
                bookmark_current_page(port, token)
                loaded = wait_for_visits(1)
            os.killpg(browser.pid, signal.SIGKILL)
            browser.wait()
            reservation.close()
            if not loaded:
                print(f"round {round_number}: no page loaded", file=sys.stderr)
                return 1
            rows = library_rows(home)
            if rows is None:
                if seen is not None:
                    print(f"round {round_number}: the library file is gone", file=sys.stderr)
                    return 1
                continue
            problems = rows_lost_or_changed(seen or {}, rows)
            if problems:
                print(f"round {round_number}: {len(problems)} committed rows lost or changed", file=sys.stderr)
                for problem in problems[:20]:
                    print(f"  {problem}", file=sys.stderr)
                return 1
            seen = rows
        if seen is None:
            print("the browser never made its library", file=sys.stderr)
            return 1
        bookmarks = sum(1 for table, _ in seen if table == "bookmarks")
        print(f"{kills} kills: the library opened every time and kept all {len(seen)} committed rows "
              f"({len(seen) - bookmarks} history, {bookmarks} bookmarks)")
        return 0
    finally:
        site.shutdown()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
