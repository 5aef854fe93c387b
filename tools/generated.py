"""Files the tools write and check: shared by every generator under tools/."""
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def write_or_check(path, text, check, tool):
    """Writes `text` to `path` when it differs, or with `check` only says
    so. Answers the exit status: 1 for a stale file under check, else 0."""
    old = None
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            old = f.read()
    if old == text:
        return 0
    rel = os.path.relpath(path, ROOT)
    if check:
        print("%s differs from what tools/%s writes; run it and commit the result" % (rel, tool), file=sys.stderr)
        return 1
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    print("wrote %s" % rel)
    return 0


def scene_writer_main(argv, doc, path, build, tool):
    """The command line of a script that rewrites its part of one scene:
    `build` takes the scene as read and answers it as it should be."""
    import argparse
    import json

    from levels import render

    ap = argparse.ArgumentParser(description=doc.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="exit 1 when the written scene would change")
    args = ap.parse_args(argv)
    with open(path, encoding="utf-8") as f:
        scene = json.load(f)
    return write_or_check(path, render(build(scene)), args.check, tool)
