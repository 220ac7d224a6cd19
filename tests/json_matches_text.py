#!/usr/bin/env python3
"""Checks the JSON report against the text report of the same run, item by item: every input
of the given directories is run as a source file of its own, and the generated benchmark
project as a whole, once with --format=json and once with --quiet.

    tests/json_matches_text.py BINARY DIR... [--corpus-generator bench/gen_corpus.py]
"""
import codecs
import json
import os
import shutil
import subprocess
import sys
import tempfile


def latin1_for_invalid(error):
    # deadsym writes a byte that is not valid UTF-8 as the character of the same number.
    bad = error.object[error.start:error.end]
    return "".join(chr(b) for b in bad), error.end


codecs.register_error("deadsym-latin1", latin1_for_invalid)


def text_items(output):
    lines = output.split(b"\n")
    return [line.decode("utf-8", "deadsym-latin1") for line in lines if line.startswith(b" FILE: ")]


def json_items(output):
    report = json.loads(output.decode("utf-8"))
    items = []
    for item in report["items"]:
        if item["kind"] in ("procedure", "label"):
            kind = "Proc" if item["kind"] == "procedure" else "Label"
            items.append(" FILE: %s LINE: %d %s: %s." % (item["file"], item["line"], kind,
                                                          item["name"]))
        elif item["kind"] == "global":
            items.append(" FILE: %s LINE: %d VAR (global): %s." % (item["file"], item["line"],
                                                                   item["name"]))
        else:
            items.append(" FILE: %s LINE: %d VAR (local): %s PROC: %s." % (
                item["file"], item["line"], item["name"], item["procedure"]))
    return items, report["totals"]["items"]


def check(binary, cwd, args):
    text = subprocess.run([binary, "--quiet"] + args, cwd=cwd, capture_output=True).stdout
    raw = subprocess.run([binary, "--format=json"] + args, cwd=cwd, capture_output=True).stdout
    items, total = json_items(raw)
    expected = text_items(text)
    if items != expected or total != len(expected):
        print("JSON and text differ for %s in %s" % (args, cwd), file=sys.stderr)
        for a, b in zip(items, expected):
            if a != b:
                print("  json: %r\n  text: %r" % (a, b), file=sys.stderr)
                break
        sys.exit(1)
    return len(items)


def main():
    args = sys.argv[1:]
    generator = None
    if "--corpus-generator" in args:
        at = args.index("--corpus-generator")
        generator = args[at + 1]
        del args[at:at + 2]
    binary, dirs = os.path.abspath(args[0]), args[1:]
    work = tempfile.mkdtemp()
    try:
        runs = items = 0
        for d in dirs:
            for name in sorted(os.listdir(d)):
                path = os.path.join(d, name)
                if not os.path.isfile(path) or name.startswith("."):
                    continue
                shutil.copyfile(path, os.path.join(work, "input.asm"))
                for masm in ([], ["--masm"]):
                    items += check(binary, work, masm + ["input.asm"])
                    runs += 1
        if generator:
            corpus = os.path.join(work, "corpus")
            subprocess.run([sys.executable, generator, corpus, "--modules", "2", "--module-lines",
                            "3000", "--include-lines", "3000", "--seed", "5"], check=True,
                           stdout=subprocess.DEVNULL)
            for masm in ([], ["--masm"]):
                items += check(binary, corpus, masm + ["@project.lst"])
                runs += 1
        print("JSON matches text in %d runs, %d items" % (runs, items))
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
