#!/usr/bin/env python3
"""A flow whose program dies of a signal fails with the failing thread's
stack in its message and every thread's in a file beside its screenshots.

usage: run_script_test.py PATH_TO_PELLIX"""

import contextlib
import io
import os
import re
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run_script  # noqa: E402

PROGRAM = None


class CrashedProgram(unittest.TestCase):
    def run_flow(self, flow, env=None):
        failures = tempfile.mkdtemp(prefix="pellix-runner-test-")
        self.addCleanup(lambda: run_script.shutil.rmtree(failures, ignore_errors=True))
        document = {"flow": flow, "env": env or {}}
        message = io.StringIO()
        with contextlib.redirect_stderr(message):
            code = run_script.run_document(PROGRAM, "crashed", document, failures)
        return code, message.getvalue(), os.path.join(failures, "crashed-crash-stacks.txt")

    def test_an_abort_shows_where_it_was(self):
        for threads in ("0", "1"):
            with self.subTest(every_thread=threads):
                code, message, stacks = self.run_flow(
                    [{"wait_for": {"id": "address", "timeout_secs": 30}}, {"signal": {"name": "ABRT"}},
                     {"wait_for": {"id": "none-such", "timeout_secs": 30}}],
                    {"VURO_CRASH_THREADS": threads})
                self.assertEqual(code, 1, message)
                self.assertIn("--- pellix died of a signal ---\nVURODBG crash stacks: SIGABRT (sent by process ",
                              message)
                # The failing thread's frames are named, the program's own too.
                self.assertIn("the failing thread, from inside:\n", message)
                self.assertRegex(message, re.compile(r"\n  (?!\?\?)\S[^\n]*  \[pellix\(\+0x[0-9a-f]+\)\]\n"))
                self.assertIn(f"--- every thread's stack: {stacks}", message)
                with open(stacks, encoding="utf-8") as written:
                    text = written.read()
                self.assertTrue(text.endswith("VURODBG crash stacks end\n"), text)
                self.assertEqual("every thread, as gdb reads them:" in text, threads == "1" and bool(
                    run_script.shutil.which("gdb")), text)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    PROGRAM = sys.argv.pop(1)
    unittest.main()
