#!/usr/bin/env python3
"""Checks every #include "..." of Code/, engine/, platform/ and app/ against the include rules
table of docs/architecture.md. Prints one line per file and line that breaks a rule and exits 1;
exits 0 when every include is allowed.

    check_includes.py [REPO]
"""
import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
DOC = "docs/architecture.md"
STRATA = ("Code", "engine", "platform", "app")
# Where a quoted include is looked up after the including file's own folder, as the build does.
SEARCH = {
    "Code": ["Code", "engine/include", "platform"],
    "app": ["Code", "engine/include", "platform"],
    "engine": ["engine", "engine/include", "platform"],
    "platform": ["platform"],
}
INCLUDE = re.compile(r'\s*#\s*include\s*"([^"]+)"')
TOKEN = re.compile(r"`([^`]+)`")


def folder_of(path):
    """The rule folder of a repository-relative path: Code/text/lang/english.cpp -> Code/text,
    platform/types.h -> platform, app/pinvale.cpp -> app."""
    parts = path.split("/")
    if parts[0] == "app" or len(parts) == 2:
        return parts[0]
    return parts[0] + "/" + parts[1]


def read_rules():
    """The table under '## Include rules': {folder: (allowed, upward, upward_files)}."""
    rules = {}
    with open(os.path.join(ROOT, DOC), encoding="utf-8") as f:
        lines = f.read().split("\n")
    try:
        start = lines.index("## Include rules")
    except ValueError:
        sys.exit(f"{DOC}: no '## Include rules' section")
    for number, line in enumerate(lines[start + 1:], start + 2):
        if line.startswith("## "):
            break
        if not line.startswith("|") or line.startswith("|---") or line.startswith("| folder"):
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 3:
            sys.exit(f"{DOC}:{number}: an include rule has three cells: folder | may include | upward")
        folders = TOKEN.findall(cells[0])
        allowed = set(TOKEN.findall(cells[1]))
        upward, files = set(), set()
        if cells[2]:
            left, _, right = cells[2].partition(" from ")
            upward = set(TOKEN.findall(left))
            files = set(TOKEN.findall(right))
            if not upward or not files:
                sys.exit(f"{DOC}:{number}: the upward cell reads `FOLDER`... from `file`...")
        for folder in folders:
            rules[folder] = (allowed, upward, files)
    if not rules:
        sys.exit(f"{DOC}: the include rules table is empty")
    return rules


def rule_for(rules, folder):
    if folder in rules:
        return rules[folder]
    top = folder.split("/")[0]
    return rules.get(top + "/*")


def permits(tokens, target):
    return target in tokens or (target.split("/")[0] + "/*" in tokens and "/" in target)


def resolve(source, include):
    stratum = source.split("/")[0]
    candidates = [os.path.join(os.path.dirname(source), include)]
    candidates += [os.path.join(d, include) for d in SEARCH[stratum]]
    for c in candidates:
        c = os.path.normpath(c)
        if os.path.isfile(os.path.join(ROOT, c)):
            return c
    return None


def main():
    rules = read_rules()
    problems = []
    for stratum in STRATA:
        for dirpath, dirnames, filenames in os.walk(os.path.join(ROOT, stratum)):
            dirnames.sort()
            for name in sorted(filenames):
                if not name.endswith((".cpp", ".h", ".c", ".inc")):
                    continue
                source = os.path.relpath(os.path.join(dirpath, name), ROOT)
                folder = folder_of(source)
                rule = rule_for(rules, folder)
                with open(os.path.join(ROOT, source), encoding="utf-8", errors="replace") as f:
                    text = f.read().split("\n")
                for number, line in enumerate(text, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    where = f'{source}:{number}: #include "{m.group(1)}"'
                    if rule is None:
                        problems.append(f"{where}: {folder} has no row in the include rules ({DOC})")
                        continue
                    target = resolve(source, m.group(1))
                    if target is None:
                        problems.append(f"{where}: no such file where {stratum}/ looks for includes")
                        continue
                    to = folder_of(target)
                    allowed, upward, files = rule
                    if to == folder or permits(allowed, to):
                        continue
                    if permits(upward, to) and name in files:
                        continue
                    how = f" (upward only from {', '.join(sorted(files))})" if permits(upward, to) else ""
                    problems.append(f"{where}: {folder} may not include {to}{how} ({DOC}, include rules)")
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) break the include rules")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
