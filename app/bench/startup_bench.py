#!/usr/bin/env python3
"""Start-up benchmark: time from process start to the first page loaded, and
memory with that one page, for pellix and for a bare Qt WebEngine view
loading the same page in the same run.

Each run is a user's first start: a fresh home folder (so a fresh on-disk
web profile, library and preferences) for either program, and a page with a
stylesheet, an image and a script of its own. The browser runs at a new
user's default settings (its blocking level included); BLOCKING=off sets
the level off in its fresh preferences file first, as a user would, so
that neither program filters.

A round starts each program once, in alternating order from round to round,
and gives ratios of pellix to the bare view within the round, so a machine
that is busier in one round than the next moves both programs alike. The
verdict is the median of the per-round ratios over ROUNDS (at least five,
nine when not given), with their spread (lowest and highest). Targets: time
within 1.1x, the engine's private dirty memory and the main heap within
1.1x, PSS within 1.05x. A program's next run starts only once every
engine process of the last one has ended. The processor time all of a
program's processes used until the page's load end is printed beside, not
judged: on one core it is most of the time to load, and it moves less with
the rest of the machine. So is where it went: the main thread, the
framework's own worker threads (the library's database, the network, the
blocking pool), the engine's threads inside the main process and the
engine's processes, so a difference to the bare view can be placed.

Memory is judged by the main process's own heap (dirty heap and anonymous
pages) and by the private dirty memory (from smaps_rollup) of the program
and every engine process it started: what the programs wrote and hold
alone, and by PSS. USS (private clean and dirty) is printed but not judged;
it and PSS move with the other processes on the machine. A library page that only
this program maps counts as private in USS, and as shared once another
program on the machine maps the same file (the same pellix measured 129
MiB of USS on a quiet machine and 65 MiB beside other browsers); PSS splits
shared pages among every process mapping them (one pellix against the bare
view read 1.07x of PSS and, minutes later beside other browsers, 0.90x).
RSS, every page each process has in memory summed over the tree, counts a
page shared within a tree once per process but does not move with other
programs: printed, not judged, as the steady figure to see a change by.

MEMORY_BREAKDOWN=1 also prints where the memory is: each program's
processes by kind (main, the zygotes, the renderer) and the main process's
mappings whose RSS differs most between pellix and the bare view (medians
over the rounds; the temporary home folder, the programs themselves and
the engine's shared-memory segments each under one name).

Build with -DPELLIX_BENCH=ON first; then, offscreen:
    QT_QPA_PLATFORM=offscreen app/bench/startup_bench.py build [ROUNDS [EARLIER_PELLIX]]
An earlier pellix executable, when given, runs in the same rounds and gets
its own ratios, so a change is judged against the same bare view; pellix's
per-round ratios to it are printed too. Prefix
with `taskset -c N` to pin the programs (and their engine processes) to one
core.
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


def rollup_kib(pid, fields):
    """The sum of the smaps_rollup fields over the process and every process
    it started."""
    total = 0
    for member in descendants(pid):
        try:
            with open(f"/proc/{member}/smaps_rollup") as rollup:
                for line in rollup:
                    name = line.split(":", 1)[0]
                    if name in fields:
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


def process_kind(root, pid):
    """The main process, an engine zygote, or the renderer (a zygote's fork,
    which keeps the zygote's command line)."""
    if pid == root:
        return "main"
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
            arguments = cmdline.read().split(b"\0")
        with open(f"/proc/{pid}/stat") as stat:
            parent = int(stat.read().rsplit(")", 1)[1].split()[1])
    except OSError:
        return "gone"
    kind = next((a[len(b"--type="):].decode() for a in arguments if a.startswith(b"--type=")), "other")
    if kind == "zygote" and parent != root:
        return "renderer"
    return kind + (" (unsandboxed)" if b"--no-zygote-sandbox" in arguments else "")


def mapping_name(name, home, program):
    if name == program:
        return "(the program)"
    if name.startswith("/dev/shm/"):
        return "/dev/shm/(engine segments)"
    return "~" + name[len(home):] if name.startswith(home + "/") else name


def breakdown(root, members, home, program):
    """RSS, PSS and private dirty KiB by process kind, and the main
    process's RSS KiB by mapping."""
    kinds = {}
    for pid in members:
        kind = kinds.setdefault(process_kind(root, pid), dict.fromkeys(("Rss", "Pss", "Private_Dirty"), 0))
        try:
            with open(f"/proc/{pid}/smaps_rollup") as rollup:
                for line in rollup:
                    name = line.split(":", 1)[0]
                    if name in kind:
                        kind[name] += int(line.split()[1])
        except OSError:
            pass
    mappings, name = {}, None
    try:
        with open(f"/proc/{root}/smaps") as smaps:
            for line in smaps:
                fields = line.split()
                if "-" in fields[0] and not fields[0].endswith(":"):
                    name = mapping_name(fields[5] if len(fields) > 5 else "(anonymous)", home, program)
                elif fields[0] == "Rss:":
                    mappings[name] = mappings.get(name, 0) + int(fields[1])
    except OSError:
        pass
    return {"kinds": kinds, "mappings": mappings}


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


MIN_ROUNDS = 5
DEFAULT_ROUNDS = 9  # one busy round moves the median of nine far less than of five
TIME_TARGET, MEMORY_TARGET, PSS_TARGET = 1.10, 1.10, 1.05
FIGURES = ("load", "asked", "cpu", "heap", "uss", "dirty", "pss", "rss")  # seconds (three), then MiB
CPU_PARTS = ("main thread", "own workers", "engine in main process", "engine processes")
OWN_THREAD_PREFIXES = ("vuro-", "v-")  # the framework's named background threads
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pids):
    """The processor time the processes have used so far, their own and their
    waited-for children's."""
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        total += sum(int(value) for value in fields[11:15])
    return total / CLOCK_TICKS


def task_cpu_seconds(pid, tid):
    """A thread's processor time so far, to the nanosecond (the scheduler's
    own count; /proc's stat counts in ticks of 10 ms)."""
    try:
        with open(f"/proc/{pid}/task/{tid}/schedstat") as schedstat:
            return int(schedstat.read().split()[0]) / 1e9
    except (OSError, ValueError, IndexError):
        return 0.0


def task_name(pid, tid):
    try:
        with open(f"/proc/{pid}/task/{tid}/comm") as comm:
            return comm.read().strip()
    except OSError:
        return ""


def cpu_parts(root, members):
    """Where the processor time so far went: the main thread, the framework's
    own worker threads, the engine's threads inside the main process, and the
    engine's processes. Threads that have already ended are not counted."""
    parts = dict.fromkeys(CPU_PARTS, 0.0)
    for pid in members:
        try:
            tids = [int(tid) for tid in os.listdir(f"/proc/{pid}/task")]
        except OSError:
            continue
        for tid in tids:
            if pid != root:
                part = "engine processes"
            elif tid == root:
                part = "main thread"
            elif task_name(pid, tid).startswith(OWN_THREAD_PREFIXES):
                part = "own workers"
            else:
                part = "engine in main process"
            parts[part] += task_cpu_seconds(pid, tid)
    return parts


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def wait_until_gone(pids):
    """Waits until the engine processes a program left behind have ended too:
    one still tearing down on the core would slow the next program."""
    deadline = time.monotonic() + DEADLINE_SECS
    while any(alive(pid) for pid in pids) and time.monotonic() < deadline:
        time.sleep(0.02)


def measure(site, command, env, home):
    site.reset()
    start = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    members = [process.pid]
    try:
        if not site.loaded.wait(DEADLINE_SECS):
            raise RuntimeError(f"{command[0]}: the page did not load")
        seconds = time.monotonic() - start
        members = descendants(process.pid)
        cpu = cpu_seconds(members)
        parts = cpu_parts(process.pid, members)
        asked = site.page_requested - start
        time.sleep(SETTLE_SECS)
        members = descendants(process.pid)
        return {"load": seconds, "asked": asked, "cpu": cpu, "heap": private_heap_kib(process.pid) / 1024,
                "uss": rollup_kib(process.pid, ("Private_Clean", "Private_Dirty")) / 1024,
                "dirty": rollup_kib(process.pid, ("Private_Dirty",)) / 1024,
                "pss": rollup_kib(process.pid, ("Pss",)) / 1024, "rss": rollup_kib(process.pid, ("Rss",)) / 1024,
                "cpu parts": parts,
                "breakdown": breakdown(process.pid, members, home, os.path.realpath(command[0]))
                if os.environ.get("MEMORY_BREAKDOWN") == "1" else None}
    finally:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(DEADLINE_SECS)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        wait_until_gone(members)


def run_once(site, url, command):
    home, env = fresh_home()
    env["PELLIX_START_URL"] = url
    if os.environ.get("BLOCKING") == "off":
        with open(os.path.join(env["VURO_PREFS_DIR"], PREFS_STORE), "w") as prefs:
            prefs.write("pellix.blocking.level=off\n")
    try:
        return measure(site, command, env, home)
    finally:
        shutil.rmtree(home, ignore_errors=True)


def round_order(index, names):
    """Rotates which program goes first, so none always starts on the
    machine another has just warmed (or loaded)."""
    names = list(names)
    shift = index % len(names)
    return names[shift:] + names[:shift]


def ratio_summary(ratios):
    """(median, lowest, highest) of the per-round ratios."""
    return statistics.median(ratios), min(ratios), max(ratios)


def verdict(label, ratios, target):
    median, low, high = ratio_summary(ratios)
    met = "met" if median <= target else "NOT met"
    return f"  {label:22} median {median:5.2f}  spread {low:4.2f}-{high:4.2f}  target {target:.2f}: {met}"


def report_ratios(name, results, rounds):
    ratios = {figure: [ours[figure] / bare[figure] for ours, bare in zip(results[name], results["bare view"])]
              for figure in FIGURES}
    print(f"{name} / bare view, per-round ratios over {rounds} rounds:")
    print(verdict("time to page loaded", ratios["load"], TIME_TARGET))
    print(f"  {'CPU to page loaded':22} median {ratio_summary(ratios['cpu'])[0]:5.2f}  (not judged)")
    print(verdict("own heap", ratios["heap"], MEMORY_TARGET))
    print(verdict("private dirty (engine)", ratios["dirty"], MEMORY_TARGET))
    print(f"  {'USS (not judged)':22} median {ratio_summary(ratios['uss'])[0]:5.2f}")
    print(verdict("PSS", ratios["pss"], PSS_TARGET))
    print(f"  {'RSS (not judged)':22} median {ratio_summary(ratios['rss'])[0]:5.2f}")
    print("  time ratios by round: " + " ".join(f"{r:.2f}" for r in ratios["load"]))


def write_out(path):
    """Has the system write a just-built executable to disk: until it does,
    the file's waiting pages count as private dirty memory of every process
    that maps them (for as long as the system lets written pages wait, ten
    minutes on some machines), so the build would be measured, not the run."""
    with open(path, "rb") as program:
        os.fsync(program.fileno())


def write_out_with_modules(program):
    """The program and the modules it loads on first use from the folder
    beside its own (the network stack's among them, at every first start),
    which are built with it."""
    write_out(program)
    modules = os.path.join(os.path.dirname(program), os.pardir, "lib", "pellix")
    if os.path.isdir(modules):
        for name in sorted(os.listdir(modules)):
            write_out(os.path.join(modules, name))


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    rounds = max(MIN_ROUNDS, int(sys.argv[2]) if len(sys.argv) > 2 else DEFAULT_ROUNDS)
    site = PageSite(PAGE, {"/style.css": (STYLE, "text/css"), "/script.js": (SCRIPT, "text/javascript"),
                           "/image.png": (png(64), "image/png")})
    url = site.url
    programs = {
        "pellix": [os.path.join(build, "app", "pellix")],
        "bare view": [os.path.join(build, "vuro-piece-webview", "vuro-bare-web-view"), url],
    }
    if len(sys.argv) > 3:
        programs["earlier pellix"] = [sys.argv[3]]
    for command in programs.values():
        write_out_with_modules(command[0])
    results = {name: [] for name in programs}
    try:
        for index in range(rounds):
            for name in round_order(index, programs):
                results[name].append(run_once(site, url, programs[name]))
    finally:
        site.server.shutdown()
    for name, runs in results.items():
        med = {figure: statistics.median(run[figure] for run in runs) for figure in FIGURES}
        print(f"{name:14}  page asked for {med['asked']:6.3f} s   loaded {med['load']:6.3f} s   CPU {med['cpu']:6.3f} s   "
              f"own heap {med['heap']:5.1f} MiB   USS {med['uss']:6.1f} MiB (dirty {med['dirty']:5.1f})   "
              f"PSS {med['pss']:6.1f} MiB   RSS {med['rss']:6.1f} MiB   "
              f"(medians of {rounds} runs)")
        parts = {part: statistics.median(run["cpu parts"][part] for run in runs) for part in CPU_PARTS}
        print(f"{'':14}  CPU by part: " + "   ".join(f"{part} {seconds:6.3f} s" for part, seconds in parts.items()))
    for name in programs:
        if name != "bare view":
            report_ratios(name, results, rounds)
    if "earlier pellix" in results:
        report_change(results, rounds)
    if os.environ.get("MEMORY_BREAKDOWN") == "1":
        report_breakdown(results)


BREAKDOWN_ROWS = 30


def report_breakdown(results):
    """Where the memory is, by process kind and by the main process's
    mappings: medians over the rounds, in MiB."""
    def median_of(runs, part, key, field=None):
        values = []
        for run in runs:
            entry = run["breakdown"][part].get(key, {} if field else 0)
            values.append(entry.get(field, 0) if field else entry)
        return statistics.median(values) / 1024

    print("memory by process kind (medians, MiB):")
    for name, runs in results.items():
        for kind in sorted({kind for run in runs for kind in run["breakdown"]["kinds"]}):
            figures = "   ".join(f"{label} {median_of(runs, 'kinds', kind, field):6.1f}"
                                 for label, field in (("RSS", "Rss"), ("PSS", "Pss"), ("dirty", "Private_Dirty")))
            print(f"  {name:14}  {kind:22}  {figures}")
    ours, bare = results["pellix"], results["bare view"]
    names = {name for run in ours + bare for name in run["breakdown"]["mappings"]}
    rows = sorted(((median_of(ours, "mappings", n), median_of(bare, "mappings", n), n) for n in names),
                  key=lambda row: -abs(row[0] - row[1]))
    print("the main process's RSS by mapping, largest differences first (medians, MiB): pellix, bare view, difference")
    for mine, theirs, name in rows[:BREAKDOWN_ROWS]:
        print(f"  {mine:7.2f}  {theirs:7.2f}  {mine - theirs:+7.2f}  {name}")


def report_change(results, rounds):
    """The change itself: pellix against the earlier build, round by round,
    which cancels what the bare view's own runs add to the noise."""
    print(f"pellix / earlier pellix, per-round ratios over {rounds} rounds:")
    figures = (("load", "time to page loaded"), ("cpu", "CPU to page loaded"), ("uss", "USS"), ("pss", "PSS"),
               ("rss", "RSS"))
    for figure, label in figures:
        ratios = [ours[figure] / earlier[figure] for ours, earlier in zip(results["pellix"], results["earlier pellix"])]
        median, low, high = ratio_summary(ratios)
        print(f"  {label:22} median {median:5.2f}  spread {low:4.2f}-{high:4.2f}")


if __name__ == "__main__":
    sys.exit(main())
