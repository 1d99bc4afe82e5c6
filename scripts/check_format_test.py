#!/usr/bin/env python3
"""The format check passes a file laid out as .clang-format says and names a
misformatted line, in a copy of the tree's .clang-format."""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_format  # noqa: E402

STYLE = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), ".clang-format")
FORMATTED = "namespace vuro {\n\nint twice(int x) { return 2 * x; }\n\n}  // namespace vuro\n"


class FormatTest(unittest.TestCase):
    def run_on(self, files):
        with tempfile.TemporaryDirectory() as root:
            shutil.copy(STYLE, os.path.join(root, ".clang-format"))
            for rel, text in files.items():
                path = os.path.join(root, rel)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w") as out:
                    out.write(text)
            return check_format.check(root)

    @unittest.skipUnless(shutil.which(check_format.CLANG_FORMAT), "needs clang-format-14")
    def test_formatted_file_passes(self):
        self.assertEqual(self.run_on({"lib/src/a.cpp": FORMATTED, "lib/build/skipped.cpp": "int  x ;\n"}), [])

    @unittest.skipUnless(shutil.which(check_format.CLANG_FORMAT), "needs clang-format-14")
    def test_misformatted_line_is_named(self):
        misformatted = FORMATTED.replace("return 2 * x;", "return 2*x;")
        faults = self.run_on({"lib/src/a.cpp": FORMATTED, "lib/src/b.hpp": misformatted})
        self.assertTrue(faults, "the misformatted line passed")
        self.assertTrue(all(fault.startswith("lib/src/b.hpp:3:") for fault in faults), faults)


if __name__ == "__main__":
    unittest.main()
