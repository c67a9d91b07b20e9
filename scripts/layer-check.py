#!/usr/bin/env python3
"""The layer check: no file includes a folder that comes after its own.

The folders and their order are the table of docs/architecture.md whose header
is "| folder | holds | may use |": one row per folder, the lowest first. A file
belongs to the row of the longest folder that its path starts with. Its
includes ("#include "folder/..."") may name its own folder, and the folders
that its row's "may use" cell names (each must stand above the row), or every
folder above the row when the cell says "every folder above". Files in a
tests/ folder are not checked (a test may use any layer).

    scripts/layer-check.py [--root DIR]

Prints one line per include that breaks the order, naming the file, its line
and the include, and exits with 1; exits with 0 when every include keeps it.
A table that cannot be read (no table, a folder twice, a "may use" entry that
is no folder above its row) is an error too (exit 2).
"""

import argparse
import os
import re
import sys

HEADER = re.compile(r"^\|\s*folder\s*\|\s*holds\s*\|\s*may use\s*\|\s*$")
ROW = re.compile(r"^\|\s*`([^`]+/)`\s*\|(.*)\|(.*)\|\s*$")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp")
EVERY_FOLDER_ABOVE = "every folder above"
SKIPPED_DIRS = {".git", "tests"}


class TableError(Exception):
    pass


def read_layers(doc_path):
    """The rows of the layer table in order: a list of (folder, allowed set)."""
    try:
        with open(doc_path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError as e:
        raise TableError(f"{doc_path}: cannot be read ({e.strerror})")
    start = next((i for i, line in enumerate(lines) if HEADER.match(line)), None)
    if start is None:
        raise TableError(f"{doc_path}: no table headed '| folder | holds | may use |'")
    rows = []
    seen = set()
    for number, line in enumerate(lines[start + 2:], start + 3):
        if not line.startswith("|"):
            break
        m = ROW.match(line)
        if not m:
            raise TableError(f"{doc_path}:{number}: a row without a `folder/` in its first cell")
        folder, may_use = m.group(1), m.group(3).strip()
        if folder in seen:
            raise TableError(f"{doc_path}:{number}: {folder} stands in the table twice")
        if may_use == EVERY_FOLDER_ABOVE:
            allowed = set(seen)
        else:
            allowed = set(re.findall(r"`([^`]+/)`", may_use))
            for name in sorted(allowed - seen):
                raise TableError(
                    f"{doc_path}:{number}: {folder} may use {name}, which is no folder above it")
        rows.append((folder, allowed))
        seen.add(folder)
    if not rows:
        raise TableError(f"{doc_path}:{start + 1}: the layer table has no rows")
    return rows


def folder_of(path, folders):
    """The longest folder of the table that the path starts with, or None."""
    best = None
    for folder in folders:
        if path.startswith(folder) and (best is None or len(folder) > len(best)):
            best = folder
    return best


def source_files(root):
    for top, dirs, files in os.walk(root):
        rel_top = os.path.relpath(top, root)
        # Build trees and hidden folders are no sources.
        dirs[:] = sorted(d for d in dirs if d not in SKIPPED_DIRS and not d.startswith(".")
                         and not (rel_top == "." and d.startswith("build")))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                path = os.path.join(top, name)
                yield os.path.relpath(path, root).replace(os.sep, "/"), path


def check(root, doc_path):
    """The breaking includes as lines of text (empty: the order holds)."""
    rows = read_layers(doc_path)
    order = {folder: index for index, (folder, _) in enumerate(rows)}
    allowed = dict(rows)
    problems = []
    for rel, path in source_files(root):
        own = folder_of(rel, order)
        if own is None:
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = folder_of(m.group(1), order)
                if target is None or target == own or target in allowed[own]:
                    continue
                why = ("which comes after it" if order[target] > order[own]
                       else "which it may not use")
                problems.append(f'{rel}:{number}: includes "{m.group(1)}": {own} includes '
                                f"{target}, {why}")
    return problems


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."),
                        help="the source tree (default: this script's repository)")
    args = parser.parse_args(argv)
    root = os.path.abspath(args.root)
    try:
        problems = check(root, os.path.join(root, "docs", "architecture.md"))
    except TableError as e:
        print(f"layer check: {e}", file=sys.stderr)
        return 2
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
