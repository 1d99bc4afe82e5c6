#!/usr/bin/env python3
"""Fails when a C or C++ file differs from what clang-format makes of it.

The layout is the tree's .clang-format, as clang-format 14 (Debian 12's
clang-format-14, which scripts/setup installs) reads it: another version
formats some constructs differently, so the check names its version.
Every .c, .h, .cpp and .hpp below the root is read, build folders aside.

usage: check_format.py [ROOT]      (default: the tree this file is in)
To mend what it reports: clang-format-14 -i FILE...
"""

import concurrent.futures
import os
import shutil
import subprocess
import sys

CLANG_FORMAT = "clang-format-14"
SUFFIXES = (".c", ".h", ".cpp", ".hpp")
SKIPPED_DIRS = {".git", "node_modules"}
BATCH = 40


def sources(root):
    for base, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIPPED_DIRS and not d.startswith("build"))
        for name in sorted(files):
            if name.endswith(SUFFIXES):
                yield os.path.join(base, name)


def misformatted(program, root, batch):
    """The first lines of clang-format's complaints for these files."""
    run = subprocess.run([program, "--dry-run", "--Werror", *batch], cwd=root,
                         capture_output=True, text=True)
    if run.returncode == 0:
        return []
    return [line for line in run.stderr.splitlines() if ": error: " in line]


def check(root, program=CLANG_FORMAT):
    files = [os.path.relpath(path, root) for path in sources(root)]
    batches = [files[i:i + BATCH] for i in range(0, len(files), BATCH)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        results = pool.map(lambda batch: misformatted(program, root, batch), batches)
    return [line for lines in results for line in lines]


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if not shutil.which(CLANG_FORMAT):
        print(f"check_format: {CLANG_FORMAT} is missing; scripts/setup installs it")
        return 1
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        files = sorted({fault.split(":")[0] for fault in faults})
        print(f"{len(files)} files differ from .clang-format; mend with: {CLANG_FORMAT} -i FILE...")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
