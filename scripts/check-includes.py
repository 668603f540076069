#!/usr/bin/env python3
"""Lists the includes between the folders of src/ and fails on one that runs upward.

The core's layers, lowest first: base, sql, lang, guard, config, dataset, db (every session folder with it),
execution, then import, export, history, completion, wizard, commands, tools, diagram, plan, viewer, chart. A file may include
its own folder and any lower layer. Nothing in the core includes the interface (src/ui), and
nothing of the interface is included by the core. In the interface, the shared kit (common) sits
below the feature folders, which may use one another, and the shell (main) on top: no feature
folder includes main/.

    python3 scripts/check-includes.py          # the table of includes and the verdict
    python3 scripts/check-includes.py --quiet  # the verdict only
"""
import collections
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent / "src"
CORE = ["base", "sql", "lang", "guard", "config", "dataset", "db", "execution",
        "import", "export", "history", "completion", "wizard", "commands", "tools", "diagram", "plan", "viewer", "chart"]
UI_FEATURES = ["explorer", "workspace", "dialogs", "history", "tools"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def layer_of(library, folder):
    """The rank of a folder: a higher one may include a lower one."""
    if library == "core":
        return CORE.index(folder) if folder in CORE else None
    if folder == "common":
        return 0
    if folder in UI_FEATURES:
        return 1
    if folder == "main":
        return 2
    return None


def main():
    quiet = "--quiet" in sys.argv
    counts = collections.Counter()
    problems = []
    for library in ("core", "ui"):
        base = ROOT / library
        for path in sorted(base.rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            folder = path.relative_to(base).parts[0]
            here = layer_of(library, folder)
            for target in INCLUDE.findall(path.read_text(encoding="utf-8")):
                head = target.split("/")[0]
                if library == "core" and (ROOT / "ui" / target).is_file() and not (base / target).is_file():
                    problems.append(f"{path.relative_to(ROOT)}: the core includes the interface ({target})")
                    continue
                # An include resolves in the file's own library first, then in the core.
                if not (base / target).is_file() or head == folder:
                    continue
                there = layer_of(library, head)
                counts[(library, folder, head)] += 1
                if here is None or there is None:
                    problems.append(f"{path.relative_to(ROOT)}: {folder} has no place in the layers ({target})")
                elif there > here:
                    problems.append(f"{path.relative_to(ROOT)}: {library}/{folder} includes {target}, "
                                    f"a later layer")
    if not quiet:
        for (library, folder, head), n in sorted(counts.items()):
            print(f"{library}/{folder} -> {head}: {n}")
    for p in problems:
        print(p)
    print(f"{len(problems)} upward includes" if problems else "no upward include")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
