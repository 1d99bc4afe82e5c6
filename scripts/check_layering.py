#!/usr/bin/env python3
"""Fails when an include goes against the documented layering.

Reads every #include of the tree's C++ files (tests, benchmarks and fuzz
targets too), resolves each to the library that holds the included file,
and checks the edge against these rules (docs/architecture.md is the map):

- Libraries: each uses only those listed before it in PELLIX_LIBRARIES of
  the top CMakeLists.txt; its own code (not its tests, which may drive it
  with the pieces above it) uses none of those its entry in NEVER names.
- pellix-adblock's halves: engine, then lib, then blocker.
- app/: each folder uses only the folders before it in APP_FLOORS; tests,
  benchmarks, fuzz targets and main.cpp may use them all.
- Qt headers only inside a `qt/` folder of the framework: the browser
  (app/) is built on the framework, never on Qt, its tests included.

usage: check_layering.py [SOURCE_ROOT]   (default: the tree this file is in)
Prints one line per wrong edge and exits 1, or exits 0 quietly.
"""

import os
import re
import sys

# Exceptions to "everything listed before": a library that must stay apart
# from some of the libraries below it.
NEVER = {
    # The native layer knows nothing of the framework above base and url.
    "vuro-toolkit-xaml-sys": {"vuro-reactive", "vuro-localization", "vuro-part-preferences",
                              "vuro-core", "vuro-pieces", "vuro-async"},
    # The toolkit binding turns element props into native calls: no pieces,
    # no preferences.
    "vuro-toolkit-winui": {"vuro-pieces", "vuro-part-preferences"},
}
# Model and storage code has no user-interface dependency at all.
UI_LIBRARIES = {"vuro-core", "vuro-pieces", "vuro-toolkit-xaml-sys", "vuro-toolkit-winui",
                "vuro-piece-settings", "vuro-piece-webview", "vuro-app"}
for _model in ("pellix-model", "pellix-adblock", "vuro-model", "vuro-persistence", "vuro-part-http"):
    NEVER.setdefault(_model, set()).update(UI_LIBRARIES)

ADBLOCK_HALVES = ["engine", "lib", "blocker"]

APP_FLOORS = ["catalog", "fixtures", "pages", "library", "browser", "downloads", "actions",
              "views", "library_pane", "start_page", "settings", "root"]
APP_TOP = {"tests", "bench", "fuzz", ""}  # "" is app/ itself: main.cpp

TEST_FOLDERS = {"tests", "bench", "fuzz", "testing"}
SOURCE_SUFFIXES = (".cpp", ".hpp", ".h", ".cc", ".cxx")
SKIPPED_DIRS = {".git", "build", "node_modules"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
QT_HEADER = re.compile(r"^Q[A-Za-z0-9]*(/|$)")


def library_order(root):
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as lists:
        text = lists.read()
    found = re.search(r"set\(PELLIX_LIBRARIES\s+([^)]*)\)", text)
    if not found:
        raise SystemExit("check_layering: no PELLIX_LIBRARIES list in CMakeLists.txt")
    return found.group(1).split()


def source_files(folder):
    for base, dirs, files in os.walk(folder):
        dirs[:] = sorted(d for d in dirs if d not in SKIPPED_DIRS and not d.startswith("build"))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(base, name)


def include_roots(root, library):
    """The folders an angle or quoted include of another library resolves in."""
    roots = []
    for base, dirs, _ in os.walk(os.path.join(root, library)):
        dirs[:] = [d for d in dirs if d not in SKIPPED_DIRS]
        if os.path.basename(base) == "include":
            roots.append(base)
            dirs[:] = []
    return roots


class Tree:
    def __init__(self, root):
        self.root = root
        self.order = library_order(root)
        self.roots = {lib: include_roots(root, lib) for lib in self.order}

    def library_of_include(self, target):
        for lib in self.order:
            for base in self.roots[lib]:
                if os.path.isfile(os.path.join(base, target)):
                    return lib
        return None

    def place(self, path):
        """(library, half) of a source file: the half is the adblock part
        or the app/ folder, else ""."""
        rel = os.path.relpath(path, self.root).split(os.sep)
        lib = rel[0]
        half = rel[1] if len(rel) > 2 else ""
        return lib, half


def check(root):
    tree = Tree(root)
    faults = []
    for lib in tree.order:
        folder = os.path.join(root, lib)
        if not os.path.isdir(folder):
            continue
        for path in source_files(folder):
            rel = os.path.relpath(path, root)
            with open(path, encoding="utf-8", errors="replace") as source:
                text = source.read()
            _, half = tree.place(path)
            folders = rel.split(os.sep)[:-1]
            in_qt = "qt" in folders and lib != "app"
            in_tests = bool(TEST_FOLDERS.intersection(folders))
            for bracket, target in INCLUDE.findall(text):
                line = f"{rel}: #include {bracket}{target}{'>' if bracket == '<' else chr(34)}"
                if bracket == "<" and QT_HEADER.match(target) and not in_qt:
                    faults.append(f"{line}: Qt outside a qt/ folder of the framework")
                    continue
                if lib == "app" and bracket == '"':
                    fault = app_edge(half, target, root)
                    if fault:
                        faults.append(f"{line}: {fault}")
                        continue
                used = tree.library_of_include(target)
                if used is None:
                    continue
                if used == lib:
                    if lib == "pellix-adblock":
                        fault = adblock_edge(half, target)
                        if fault:
                            faults.append(f"{line}: {fault}")
                    continue
                if tree.order.index(used) > tree.order.index(lib):
                    faults.append(f"{line}: {lib} uses {used}, which comes after it")
                elif used in NEVER.get(lib, ()) and not in_tests:
                    faults.append(f"{line}: {lib} never uses {used}")
    return faults


def adblock_edge(half, target):
    parts = target.split("/")
    if len(parts) < 3 or parts[:2] != ["pellix", "adblock"] or parts[2] not in ADBLOCK_HALVES:
        return None
    if half not in ADBLOCK_HALVES:
        return None
    if ADBLOCK_HALVES.index(parts[2]) > ADBLOCK_HALVES.index(half):
        return f"adblock's {half} uses its {parts[2]}, which comes after it"
    return None


def app_edge(half, target, root):
    folder = target.split("/")[0]
    if folder not in APP_FLOORS or "/" not in target:
        return None
    if not os.path.isfile(os.path.join(root, "app", target)):
        return None
    if half in APP_TOP:
        return None
    if half not in APP_FLOORS:
        return f"app/{half}/ is not in the folder chain"
    if APP_FLOORS.index(folder) > APP_FLOORS.index(half):
        return f"app/{half}/ uses app/{folder}/, which comes after it"
    return None


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} includes against the layering (docs/architecture.md)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
