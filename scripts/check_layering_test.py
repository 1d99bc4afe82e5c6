#!/usr/bin/env python3
"""The layering check finds a planted back edge of each kind, and passes the
same small tree without it."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layering  # noqa: E402

# A Qt include as the planted files carry it, spelt so that this file itself
# includes nothing.
def qt_include(header):
    return "#" + "include <" + header + ">"


TREE = {
    "CMakeLists.txt": "set(PELLIX_LIBRARIES\n  vuro-base\n  vuro-toolkit-xaml-sys\n  vuro-toolkit-winui\n"
                      "  vuro-pieces\n  pellix-adblock\n  app\n)\n",
    "vuro-base/include/vuro/base/panic.hpp": "",
    "vuro-toolkit-xaml-sys/include/vuro/xaml/elements.h": "",
    "vuro-toolkit-xaml-sys/qt/widgets.cpp": qt_include("QWidget") + "\n#include \"vuro/base/panic.hpp\"\n",
    "vuro-toolkit-winui/src/binding.cpp": "#include \"vuro/xaml/elements.h\"\n",
    "vuro-pieces/include/vuro/pieces/label.hpp": "#include \"vuro/base/panic.hpp\"\n",
    "pellix-adblock/engine/include/pellix/adblock/engine/engine.hpp": "",
    "pellix-adblock/lib/include/pellix/adblock/lib/lists.hpp": "#include \"pellix/adblock/engine/engine.hpp\"\n",
    "app/catalog/catalog.hpp": "",
    "app/browser/tab_set.hpp": "#include \"catalog/catalog.hpp\"\n",
    "app/views/bars.cpp": "#include \"browser/tab_set.hpp\"\n",
    "app/tests/bars_test.cpp": "#include \"views/bars.cpp\"\n#include \"vuro/pieces/label.hpp\"\n",
}

PLANTED = [
    # (file, include line, what the fault line says)
    ("vuro-base/src/log.cpp", '#include "vuro/pieces/label.hpp"', "vuro-base uses vuro-pieces, which comes after it"),
    ("vuro-toolkit-winui/src/binding2.cpp", '#include "vuro/pieces/label.hpp"', "comes after it"),
    ("vuro-pieces/src/label.cpp", '#include "pellix/adblock/engine/engine.hpp"', "comes after it"),
    ("pellix-adblock/engine/src/engine.cpp", '#include "pellix/adblock/lib/lists.hpp"', "uses its lib"),
    ("app/browser/tab_set.cpp", '#include "views/bars.cpp"', "app/browser/ uses app/views/"),
    ("vuro-pieces/src/image.cpp", qt_include("QImage"), "Qt outside a qt/ folder"),
    ("app/tests/qt/helper.cpp", qt_include("QWidget"), "Qt outside a qt/ folder of the framework"),
]


def write_tree(root, extra=None):
    files = dict(TREE)
    if extra:
        files[extra[0]] = files.get(extra[0], "") + extra[1] + "\n"
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as out:
            out.write(text)


class LayeringTest(unittest.TestCase):
    def test_clean_tree_passes(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root)
            self.assertEqual(check_layering.check(root), [])

    def test_each_planted_edge_is_found(self):
        for path, line, expected in PLANTED:
            with self.subTest(path=path, line=line), tempfile.TemporaryDirectory() as root:
                write_tree(root, (path, line))
                faults = check_layering.check(root)
                self.assertEqual(len(faults), 1, faults)
                self.assertIn(path, faults[0])
                self.assertIn(expected, faults[0])

    def test_toolkit_binding_never_includes_the_pieces_below_it(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, ("vuro-toolkit-winui/src/binding2.cpp", '#include "vuro/pieces/label.hpp"'))
            order = ("vuro-base", "vuro-toolkit-xaml-sys", "vuro-pieces", "vuro-toolkit-winui")
            with open(os.path.join(root, "CMakeLists.txt"), "w") as out:
                out.write("set(PELLIX_LIBRARIES " + " ".join(order) + " pellix-adblock app)\n")
            faults = check_layering.check(root)
            self.assertEqual(len(faults), 1, faults)
            self.assertIn("vuro-toolkit-winui never uses vuro-pieces", faults[0])


if __name__ == "__main__":
    unittest.main()
