#!/usr/bin/env python3
"""Start-up benchmark: time from process start to the first page loaded, and
the proportional set size (PSS, the program and every process it started)
with that one page, for pellix and for a bare Qt WebEngine view loading the
same page in the same run.

Each run is a user's first start: a fresh home folder (so a fresh on-disk
web profile, library and preferences) for either program, and a page with a
stylesheet, an image and a script of its own. The browser's blocking level
is set to off in its fresh preferences file, as a user would set it, so
that neither program filters. The programs alternate, RUNS times each;
medians are printed, with when the page itself was asked for. The targets
are pellix within 1.2x of the bare view's time and 1.1x of its PSS. PSS
splits shared pages among every process mapping them, so it moves with what
else runs on the machine; the main process's own heap is printed beside it.

Build with -DPELLIX_BENCH=ON first; then, offscreen:
    QT_QPA_PLATFORM=offscreen app/bench/startup_bench.py build [RUNS]
Prefix with `taskset -c N` to pin both programs (and their engine
processes) to one core.
"""

import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import struct
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "smoke"))
from page_site import PageSite  # noqa: E402

PAGE = b"""<!doctype html><html><head><title>Bench page</title>
<link rel="stylesheet" href="/style.css"><script src="/script.js"></script></head>
<body onload="fetch('/loaded')"><h1>Bench page</h1><p>A small page with a paragraph, a list and a picture.</p>
<ul><li>one</li><li>two</li><li>three</li></ul><img src="/image.png" alt="a picture" width="64" height="64">
<p id="note"></p></body></html>"""
STYLE = b"""body{font:14px sans-serif;margin:2em;color:#222;background:#fafafa}
h1{font-size:2em;border-bottom:1px solid #ccc}ul li{padding:.2em 0}img{display:block;margin:1em 0}"""
SCRIPT = b"""document.addEventListener('DOMContentLoaded', function () {
  document.getElementById('note').textContent = 'Written by the page script.';
});"""
SETTLE_SECS = 2.0  # lets the engine's processes finish starting before PSS is read
DEADLINE_SECS = 60
PREFS_STORE = "org.Kestrum.app.Pellix.store"  # the browser's app id, then ".store"


def png(size):
    rows = b"".join(b"\x00" + b"".join(bytes((x * 4 % 256, y * 4 % 256, 160)) for x in range(size))
                    for y in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                parent = int(stat.read().rsplit(")", 1)[1].split()[1])
        except OSError:
            continue
        children.setdefault(parent, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        current = todo.pop()
        found.append(current)
        todo.extend(children.get(current, []))
    return found


def pss_kib(pid):
    total = 0
    for member in descendants(pid):
        try:
            with open(f"/proc/{member}/smaps_rollup") as rollup:
                for line in rollup:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def private_heap_kib(pid):
    """The main process's own dirty heap and anonymous memory: unlike PSS it
    does not move with how many other processes map the same libraries."""
    total, counted = 0, False
    try:
        with open(f"/proc/{pid}/smaps") as smaps:
            for line in smaps:
                fields = line.split()
                if "-" in fields[0] and len(fields) >= 5:
                    counted = len(fields) == 5 or fields[5] == "[heap]"
                elif counted and fields[0] == "Private_Dirty:":
                    total += int(fields[1])
    except OSError:
        pass
    return total


def fresh_home():
    home = tempfile.mkdtemp(prefix="pellix-bench-")
    runtime = os.path.join(home, "runtime")
    os.mkdir(runtime, 0o700)
    prefs = os.path.join(home, "prefs")
    os.mkdir(prefs, 0o700)
    env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_CACHE_HOME=os.path.join(home, "cache"),
               VURO_PREFS_DIR=prefs)
    env.pop("PELLIX_BLOCKING", None)
    env.pop("PELLIX_FIXTURES", None)
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    if os.geteuid() == 0:
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
    return home, env


def measure(site, command, env):
    site.reset()
    start = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        if not site.loaded.wait(DEADLINE_SECS):
            raise RuntimeError(f"{command[0]}: the page did not load")
        seconds = time.monotonic() - start
        asked = site.page_requested - start
        time.sleep(SETTLE_SECS)
        return seconds, asked, pss_kib(process.pid) / 1024, private_heap_kib(process.pid) / 1024
    finally:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(DEADLINE_SECS)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    site = PageSite(PAGE, {"/style.css": (STYLE, "text/css"), "/script.js": (SCRIPT, "text/javascript"),
                           "/image.png": (png(64), "image/png")})
    url = site.url
    programs = {
        "pellix": [os.path.join(build, "app", "pellix")],
        "bare view": [os.path.join(build, "vuro-piece-webview", "vuro-bare-web-view"), url],
    }
    results = {name: ([], [], [], []) for name in programs}
    try:
        for _ in range(runs):
            for name, command in programs.items():
                home, env = fresh_home()
                env["PELLIX_START_URL"] = url
                with open(os.path.join(env["VURO_PREFS_DIR"], PREFS_STORE), "w") as prefs:
                    prefs.write("pellix.blocking.level=off\n")
                try:
                    figures = measure(site, command, env)
                finally:
                    shutil.rmtree(home, ignore_errors=True)
                for column, value in zip(results[name], figures):
                    column.append(value)
    finally:
        site.server.shutdown()
    medians = {name: tuple(statistics.median(c) for c in columns) for name, columns in results.items()}
    for name, (seconds, asked, mib, own) in medians.items():
        print(f"{name:10}  page asked for {asked:6.3f} s   first page loaded {seconds:6.3f} s   "
              f"PSS {mib:7.1f} MiB   own heap {own:5.1f} MiB   ({runs} runs, medians)")
    pellix, bare = medians["pellix"], medians["bare view"]
    print(f"pellix / bare view: time {pellix[0] / bare[0]:.2f} (target 1.20 or less), "
          f"PSS {pellix[2] / bare[2]:.2f} (target 1.10 or less)")


if __name__ == "__main__":
    sys.exit(main())
