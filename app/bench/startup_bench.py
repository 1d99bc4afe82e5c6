#!/usr/bin/env python3
"""Start-up benchmark: time from process start to the first page loaded, and
the proportional set size (PSS, the program and every process it started)
with that one page, for pellix and for a bare Qt WebEngine view loading the
same page in the same run. Each program runs RUNS times in turn; medians are
printed. The target is pellix within 20% of the bare view on both.

Build with -DPELLIX_BENCH=ON first; then, offscreen:
    QT_QPA_PLATFORM=offscreen app/bench/startup_bench.py build [RUNS]
"""

import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "smoke"))
from page_site import PageSite  # noqa: E402

PAGE = b"""<!doctype html><html><head><title>Bench page</title>
<style>body{font:14px sans-serif;margin:2em}</style></head>
<body onload="fetch('/loaded')"><h1>Bench page</h1><p>A small page with a paragraph and a list.</p>
<ul><li>one</li><li>two</li><li>three</li></ul></body></html>"""
SETTLE_SECS = 2.0  # lets the engine's processes finish starting before PSS is read
DEADLINE_SECS = 60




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


def measure(site, command, env):
    site.loaded.clear()
    start = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        if not site.loaded.wait(DEADLINE_SECS):
            raise RuntimeError(f"{command[0]}: the page did not load")
        seconds = time.monotonic() - start
        time.sleep(SETTLE_SECS)
        return seconds, pss_kib(process.pid) / 1024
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
    site = PageSite(PAGE)
    url = site.url
    home = tempfile.mkdtemp(prefix="pellix-bench-")
    runtime = os.path.join(home, "runtime")
    os.mkdir(runtime, 0o700)
    env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_CACHE_HOME=os.path.join(home, "cache"),
               PELLIX_START_URL=url, PELLIX_BLOCKING="off")
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    if os.geteuid() == 0:
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
    programs = {
        "pellix": [os.path.join(build, "app", "pellix")],
        "bare view": [os.path.join(build, "vuro-piece-webview", "vuro-bare-web-view"), url],
    }
    results = {name: ([], []) for name in programs}
    try:
        for _ in range(runs):
            for name, command in programs.items():
                seconds, mib = measure(site, command, env)
                results[name][0].append(seconds)
                results[name][1].append(mib)
    finally:
        site.server.shutdown()
        shutil.rmtree(home, ignore_errors=True)
    medians = {name: (statistics.median(t), statistics.median(m)) for name, (t, m) in results.items()}
    for name, (seconds, mib) in medians.items():
        print(f"{name:10}  first page loaded {seconds:6.3f} s   PSS {mib:7.1f} MiB   ({runs} runs, medians)")
    pellix, bare = medians["pellix"], medians["bare view"]
    print(f"pellix / bare view: time {pellix[0] / bare[0]:.2f}, PSS {pellix[1] / bare[1]:.2f} (target 1.20 or less)")


if __name__ == "__main__":
    sys.exit(main())
