#!/usr/bin/env python3
"""Checks that each `cx_folder(... DEPENDS ...)` line of CMakeLists.txt lists
exactly the source folders whose headers the folder's files include, directly
or through the headers they include.

The build already fails when a folder is missing from a list (its headers are
not found); this check fails when a list names a folder no longer used, so the
lists keep showing what depends on what.  Run from anywhere:
    python3 scripts/check-folder-deps.py           # check, exit 1 on a difference
    python3 scripts/check-folder-deps.py --print   # print the lists it expects
"""

import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SRC = os.path.join(ROOT, 'src')
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
CX_FOLDER = re.compile(r'^cx_folder\(\s*(\S+)((?:\s+DEPENDS)?[^)]*)\)', re.M)


def source_files():
    """Every .h and .cpp under src/, mapped to its folder relative to src/."""
    files = {}
    for directory, _, names in os.walk(SRC):
        for name in names:
            if name.endswith(('.h', '.cpp')):
                files[os.path.join(directory, name)] = os.path.relpath(directory, SRC)
    return files


def header_paths(files):
    """Header name -> path; the build finds headers by bare name, so names are unique."""
    headers = {}
    for path in files:
        if path.endswith('.h'):
            name = os.path.basename(path)
            if name in headers:
                sys.exit(f'two headers named {name}: {headers[name]} and {path}')
            headers[name] = path
    return headers


def direct_includes(path, headers, cache):
    if path not in cache:
        with open(path, encoding='utf-8', errors='replace') as f:
            cache[path] = [headers[n] for n in INCLUDE.findall(f.read()) if n in headers]
    return cache[path]


def included_closure(path, headers, cache):
    seen, pending = set(), [path]
    while pending:
        for header in direct_includes(pending.pop(), headers, cache):
            if header not in seen:
                seen.add(header)
                pending.append(header)
    return seen


def computed_depends(files, headers):
    """Folder -> set of other folders whose headers its files reach."""
    cache, depends = {}, {}
    for path, folder in files.items():
        if not path.endswith('.cpp'):
            continue
        reached = depends.setdefault(folder, set())
        for header in included_closure(path, headers, cache):
            if files[header] != folder:
                reached.add(files[header])
    return depends


def listed_depends():
    """The cx_folder lines, in file order: [(folder, [depends...])]."""
    with open(os.path.join(ROOT, 'CMakeLists.txt'), encoding='utf-8') as f:
        text = f.read()
    lines = []
    for folder, rest in CX_FOLDER.findall(text):
        words = rest.split()
        lines.append((folder, words[1:] if words[:1] == ['DEPENDS'] else []))
    return lines


def main():
    files = source_files()
    depends = computed_depends(files, header_paths(files))
    listed = listed_depends()
    order = [folder for folder, _ in listed]
    failed = False
    for folder in sorted(set(files.values()) - set(order)):
        if any(f == folder and p.endswith('.cpp') for p, f in files.items()):
            print(f'src/{folder} has sources but no cx_folder line')
            failed = True
    for folder, names in listed:
        wanted = sorted(depends.get(folder, ()), key=lambda f: order.index(f) if f in order else len(order))
        if '--print' in sys.argv[1:]:
            print(f'cx_folder({folder} DEPENDS {" ".join(wanted)})' if wanted else f'cx_folder({folder})')
            continue
        extra = [f for f in names if f not in wanted]
        missing = [f for f in wanted if f not in names]
        if extra or missing:
            failed = True
            print(f'cx_folder({folder}): should list {" ".join(wanted) or "nothing"}')
            if extra:
                print(f'  no file of src/{folder} includes a header of: {" ".join(extra)}')
            if missing:
                print(f'  src/{folder} includes headers of unlisted: {" ".join(missing)}')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
