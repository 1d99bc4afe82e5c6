#!/usr/bin/env python3
"""Reliability under SIGKILL: starts pellix (outside fixture mode, with one
private home), lets it browse a chain of loopback pages so that it keeps
writing history, bookmarks a page through the automation server now and
then, and kills it and everything it started with SIGKILL.

Just before each kill the browser's processes are stopped (SIGSTOP) and a
second, read-only SQLite connection records every history and bookmark row
committed at that moment; the kill then lands on exactly that state. After
the kill the library must open (SQLite integrity check) and hold every row
recorded so far, column for column; once a library has been seen, a missing
file fails the run. Rounds whose record holds no row committed in that round
judge nothing, and a run where fewer than half the rounds committed a row
fails as too weak to judge. Repeats KILLS times, then starts the browser once
more and waits for a page to load.

    QT_QPA_PLATFORM=offscreen app/bench/kill_reliability.py build/app/pellix [KILLS] [--plant-loss]

--plant-loss deletes each round's committed rows after the kill, a fault
planted only to show that the run then fails.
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


def library_path(home):
    """The library file, or None while the browser has not made it yet."""
    found = [os.path.join(d, "library.db") for d, _, files in os.walk(home) if "library.db" in files]
    return found[0] if found else None


def read_rows(db):
    """Every history and bookmark row, whole, by (table, id)."""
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


def committed_rows(path):
    """The rows committed now, read through a read-only connection while the
    browser holds the library; None when the reader could not get a snapshot
    (the stopped browser held a lock it needed)."""
    try:
        db = sqlite3.connect(f"file:{path}?mode=ro", uri=True, timeout=2)
        try:
            return read_rows(db)
        finally:
            db.close()
    except sqlite3.Error as error:
        print(f"  no read of the running library: {error}", file=sys.stderr)
        return None


def library_rows(home):
    """The rows after a kill, once the library passed its integrity check;
    None while the browser has not made its library yet."""
    path = library_path(home)
    if path is None:
        return None
    with sqlite3.connect(path) as db:
        if db.execute("PRAGMA integrity_check").fetchone()[0] != "ok":
            raise RuntimeError("the library failed its integrity check")
        return read_rows(db)


def plant_loss(home, keys):
    """The planted fault: removes the given rows from the killed library."""
    db = sqlite3.connect(library_path(home))
    with db:
        for table, row_id in keys:
            db.execute(f'DELETE FROM "{table}" WHERE id = ?', (row_id,))
    db.close()


def stop_and_record(browser, home):
    """Stops the browser's processes and answers the rows committed at that
    moment (None when there is no library yet or no snapshot)."""
    os.killpg(browser.pid, signal.SIGSTOP)
    path = library_path(home)
    return committed_rows(path) if path else None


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
    args = [a for a in sys.argv[1:] if a != "--plant-loss"]
    planted = "--plant-loss" in sys.argv[1:]
    program = args[0]
    kills = int(args[1]) if len(args) > 1 else 50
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
    recorded = {}  # every row committed before some kill, as last recorded
    library_seen = False
    judged_rounds = 0  # rounds whose record held a row committed in that round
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
            committed = stop_and_record(browser, home)
            os.killpg(browser.pid, signal.SIGKILL)
            browser.wait()
            reservation.close()
            if not loaded:
                print(f"round {round_number}: no page loaded", file=sys.stderr)
                return 1
            new_keys = set(committed or {}) - set(recorded)
            if new_keys and round_number < kills:
                judged_rounds += 1
            recorded.update(committed or {})
            if planted and new_keys:
                plant_loss(home, new_keys)
            rows = library_rows(home)
            if rows is None:
                if library_seen or recorded:
                    print(f"round {round_number}: the library file is gone", file=sys.stderr)
                    return 1
                continue
            library_seen = True
            problems = rows_lost_or_changed(recorded, rows)
            if problems:
                print(f"round {round_number}: {len(problems)} committed rows lost or changed", file=sys.stderr)
                for problem in problems[:20]:
                    print(f"  {problem}", file=sys.stderr)
                return 1
        if not library_seen:
            print("the browser never made its library", file=sys.stderr)
            return 1
        bookmarks = sum(1 for table, _ in recorded if table == "bookmarks")
        summary = (f"{kills} kills: {judged_rounds} rounds committed rows before their kill; the library opened "
                   f"every time and kept all {len(recorded)} recorded rows ({len(recorded) - bookmarks} history, "
                   f"{bookmarks} bookmarks)")
        if judged_rounds * 2 < kills:
            print(f"{summary}: too few rounds committed a row to judge", file=sys.stderr)
            return 1
        print(summary)
        return 0
    finally:
        site.shutdown()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
