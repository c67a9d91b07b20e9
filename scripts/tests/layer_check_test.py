#!/usr/bin/env python3
"""The layer check on small trees of its own: which includes it names, and how."""

import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "layer-check.py")
spec = importlib.util.spec_from_file_location("layer_check", SCRIPT)
layer_check = importlib.util.module_from_spec(spec)
spec.loader.exec_module(layer_check)

TABLE = """# Architecture

Some words before the table.

| folder | holds | may use |
|---|---|---|
| `base/` | the lowest layer | |
| `mid/` | the middle | `base/` |
| `mid/ui/` | the middle's windows | every folder above |
| `top/` | the top | `mid/` |

Words after the table.
"""


def make_tree(root, files, table=TABLE):
    os.makedirs(os.path.join(root, "docs"), exist_ok=True)
    with open(os.path.join(root, "docs", "architecture.md"), "w") as f:
        f.write(table)
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)


def run(files, table=TABLE):
    """The exit code and the output of the script on a tree of the files."""
    with tempfile.TemporaryDirectory() as root:
        make_tree(root, files, table)
        done = subprocess.run([sys.executable, SCRIPT, "--root", root], capture_output=True,
                              text=True, timeout=60)
        return done.returncode, done.stdout, done.stderr


class Includes(unittest.TestCase):
    # (the including file, its include, passes?, the reason named when it fails)
    CASES = [
        ("mid/a.cpp", "base/x.h", True, None),                 # a listed folder above
        ("mid/a.cpp", "mid/y.h", True, None),                  # its own folder
        ("mid/a.cpp", "top/z.h", False, "which comes after it"),
        ("mid/a.cpp", "mid/ui/w.h", False, "which comes after it"),  # model into its windows
        ("top/a.cpp", "base/x.h", False, "which it may not use"),    # above, but not listed
        ("top/a.cpp", "mid/ui/w.h", False, "which it may not use"),
        ("mid/ui/a.cpp", "base/x.h", True, None),              # every folder above
        ("mid/ui/a.cpp", "mid/y.h", True, None),
        ("mid/ui/a.cpp", "top/z.h", False, "which comes after it"),
        ("base/a.h", "mid/y.h", False, "which comes after it"),
        ("base/a.h", "base/sub/q.h", True, None),             # a sub-folder without a row
        ("base/a.cpp", "other/q.h", True, None),               # no folder of the table
        ("base/a.cpp", "Local.h", True, None),
        ("mid/tests/a.cpp", "top/z.h", True, None),            # tests use any layer
        ("top/b/tests/a.cpp", "mid/ui/w.h", True, None),
        ("elsewhere/a.cpp", "top/z.h", True, None),            # a file of no row
    ]

    def test_each_include(self):
        for source, include, passes, reason in self.CASES:
            with self.subTest(source=source, include=include):
                code, out, err = run({source: f'#include <vector>\n\n#include "{include}"\n'})
                self.assertEqual(err, "")
                if passes:
                    self.assertEqual((code, out), (0, ""))
                else:
                    own = layer_check.folder_of(source, ["base/", "mid/", "mid/ui/", "top/"])
                    target = layer_check.folder_of(include, ["base/", "mid/", "mid/ui/", "top/"])
                    self.assertEqual(code, 1)
                    self.assertEqual(out, f'{source}:3: includes "{include}": {own} includes '
                                          f"{target}, {reason}\n")

    def test_every_breaking_include_is_named_in_file_order(self):
        code, out, _ = run({
            "base/a.h": '#include "top/z.h"\n# include "mid/y.h"\n#include "base/b.h"\n',
            "mid/b.cpp": '  #include "top/z.h" // a comment\n',
        })
        self.assertEqual(code, 1)
        self.assertEqual(out.splitlines(), [
            'base/a.h:1: includes "top/z.h": base/ includes top/, which comes after it',
            'base/a.h:2: includes "mid/y.h": base/ includes mid/, which comes after it',
            'mid/b.cpp:1: includes "top/z.h": mid/ includes top/, which comes after it',
        ])

    def test_commented_and_angled_includes_are_no_includes(self):
        code, out, _ = run({"base/a.cpp": '// #include "top/z.h"\n#include <top/z.h>\n'})
        self.assertEqual((code, out), (0, ""))

    def test_build_trees_and_hidden_folders_are_not_read(self):
        bad = '#include "top/z.h"\n'
        code, out, _ = run({"build/base/a.cpp": bad, "build-asan/base/a.cpp": bad,
                            ".git/base/a.cpp": bad})
        self.assertEqual((code, out), (0, ""))


class Table(unittest.TestCase):
    ROWS = "| folder | holds | may use |\n|---|---|---|\n"

    # (the table's rows, the error named)
    CASES = [
        ("| `a/` | x | |\n| `a/` | y | |\n", "a/ stands in the table twice"),
        ("| `a/` | x | `b/` |\n| `b/` | y | |\n", "a/ may use b/, which is no folder above it"),
        ("| `a/` | x | `a/` |\n", "a/ may use a/, which is no folder above it"),
        ("| a | x | |\n", "a row without a `folder/` in its first cell"),
        ("", "the layer table has no rows"),
    ]

    def test_a_table_that_cannot_be_read_is_an_error(self):
        for rows, error in self.CASES:
            with self.subTest(rows=rows):
                code, out, err = run({"a/x.h": ""}, self.ROWS + rows)
                self.assertEqual((code, out), (2, ""))
                self.assertIn(error, err)

    def test_no_table(self):
        code, _, err = run({}, "# Architecture\n\n| folder | subsystem |\n|---|---|\n")
        self.assertEqual(code, 2)
        self.assertIn("no table headed '| folder | holds | may use |'", err)

    def test_rows_in_order_with_what_each_may_use(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, {})
            rows = layer_check.read_layers(os.path.join(root, "docs", "architecture.md"))
        self.assertEqual(rows, [("base/", set()), ("mid/", {"base/"}),
                                ("mid/ui/", {"base/", "mid/"}), ("top/", {"mid/"})])


if __name__ == "__main__":
    unittest.main()
