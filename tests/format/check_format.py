#!/usr/bin/env python3
"""Checks that the C++ of the given folders is laid out as .clang-format says,
and names each file that drifted with the lines clang-format would change.

    check_format.py CLANG_FORMAT DIR...
"""
import concurrent.futures
import difflib
import os
import re
import subprocess
import sys

SOURCE = re.compile(r"\.(h|hpp|c|cc|cpp)$")
# Each major version of clang-format lays some code out its own way; the
# tree follows Debian 12's.
VERSION = 14
SHOWN_LINES = 40


def sources(roots):
    for root in roots:
        for dirpath, dirnames, names in os.walk(root):
            dirnames[:] = sorted(d for d in dirnames if d != "node_modules" and not d.startswith("."))
            for name in sorted(names):
                if SOURCE.search(name):
                    yield os.path.join(dirpath, name)


def drift(clang_format, path):
    """The unified diff from the file to its formatted text; empty when none."""
    with open(path, "rb") as f:
        text = f.read()
    formatted = subprocess.run([clang_format, "--style=file", path], check=True,
                               capture_output=True).stdout
    if formatted == text:
        return []
    old = text.decode("utf-8", "replace").splitlines(keepends=True)
    new = formatted.decode("utf-8", "replace").splitlines(keepends=True)
    return list(difflib.unified_diff(old, new, path, path + " (formatted)", n=1))


def main():
    clang_format, roots = sys.argv[1], sys.argv[2:]
    version = subprocess.run([clang_format, "--version"], check=True, capture_output=True,
                             text=True).stdout
    found = re.search(r"version (\d+)\.", version)
    if not found or int(found.group(1)) != VERSION:
        print(f"check_format: {clang_format} is not clang-format {VERSION} ({version.strip()}); "
              f"tools/deps.sh --test installs Debian's")
        return 1
    paths = list(sources(roots))
    if not paths:
        print(f"check_format: no C++ files under {' '.join(roots)}")
        return 1
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        diffs = list(pool.map(lambda p: drift(clang_format, p), paths))
    drifted = [(p, d) for p, d in zip(paths, diffs) if d]
    for path, diff in drifted:
        sys.stdout.writelines(diff[:SHOWN_LINES])
        if len(diff) > SHOWN_LINES:
            print(f"... ({len(diff) - SHOWN_LINES} more lines of difference)")
        print()
    if drifted:
        names = " ".join(os.path.relpath(p) for p, _ in drifted)
        print(f"{len(drifted)} of {len(paths)} files differ from .clang-format: {names}")
        print(f"Lay them out with: {clang_format} -i {names}")
        return 1
    print(f"{len(paths)} files follow .clang-format")
    return 0


if __name__ == "__main__":
    sys.exit(main())
