#!/usr/bin/env python3
"""Times deadsym on inputs built to make it slow or large: names that are prefixes of each
other, thousands of records of one name, a file listed or included very many times, LOCAL lists
of falling length, long paths and long shared name tails. Prints the wall time, the peak memory
and the memory per record of each run, next to the same figures for another build if one is
given (--base), so that a change can be measured on them.

    bench/hostile_bench.py --tool build/deadsym [--base old/deadsym] [--work DIR] [--only NAME]
                           [--scale N]

Needs /usr/bin/time (Debian: time).
"""
import argparse
import os
import shutil
import subprocess
import sys
import time


def write(path, text):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "w", newline="") as f:
        f.write(text)


def prefix_names(d, scale=1):
    # Globals a, aa, aaa, ... and lines of a's: every name ends at every place of such a line.
    n = 1000 * scale
    write(os.path.join(d, "p.asm"), "".join("a" * k + " dd 0\n" for k in range(1, n + 1)))
    return ["p.asm"], n


def duplicate_names(d, scale=1):
    n = 100_000 * scale
    write(os.path.join(d, "d.asm"), "x dd 0\n" * n)
    return ["d.asm"], n


def listed_many_times(d, scale=1):
    n = 100_000 * scale
    write(os.path.join(d, "three.asm"), "x dd 0\nL:\njmp L\n")
    write(os.path.join(d, "many.lst"), "three.asm\n" * n)
    return ["@many.lst"], 2 * n


def include_fan_out(d, scale=1):
    # Each file includes the next level twice and declares one global: 2^depth files read.
    depth = 14 + scale.bit_length() - 1
    for level in range(depth + 1):
        text = "g%d dd 0\n" % level
        if level < depth:
            text += "include f%d.inc\ninclude f%d.inc\n" % (level + 1, level + 1)
        write(os.path.join(d, "f%d.inc" % level), text)
    return ["f0.inc"], 2 ** (depth + 1)


def falling_locals(d, scale=1):
    # LOCAL lists of 800, 799, ..., 1 names in a procedure whose end is never recognised.
    lines = ["P proc\n"]
    count = 0
    for n in range(800 * scale, 0, -1):
        lines.append("LOCAL " + ", ".join("v%d_%d:DWORD" % (n, i) for i in range(n)) + "\n")
        lines.extend("mov eax, v%d_%d\n" % (n, i % n) for i in range(10))
        count += n
    write(os.path.join(d, "l.asm"), "".join(lines))
    return ["l.asm"], count


def long_path(d, scale=1):
    n = 100_000 * scale
    parts = ["d" * 250] * 15
    rel = os.path.join(*parts, "labels.asm")
    write(os.path.join(d, rel), "".join("L%d:\n" % i for i in range(n)))
    return [rel], n


def shared_tails(d, scale=1):
    # About 10 MB of distinct names that share a 1,000-byte tail.
    n = 10_000 * scale
    tail = "t" * 1000
    write(os.path.join(d, "t.asm"), "".join("n%d%s dd 0\n" % (i, tail) for i in range(n)))
    return ["t.asm"], n


def many_labels(d, scale=1):
    n = 1_000_000 * scale
    write(os.path.join(d, "m.asm"), "".join("L%d:\n" % i for i in range(n)))
    return ["m.asm"], n


def keep_file_names(d, scale=1):
    # A keep file of one 'file:name' entry for each of n procedures nobody calls.
    n = 20_000 * scale
    write(os.path.join(d, "a.asm"), "".join("P%d proc\nP%d endp\n" % (i, i) for i in range(n)))
    write(os.path.join(d, "keep.txt"), "".join("a.asm:P%d\n" % i for i in range(n)))
    return ["--keep=keep.txt", "a.asm"], n


def keep_names_only(d, scale=1):
    n = 20_000 * scale
    write(os.path.join(d, "a.asm"), "".join("P%d proc\nP%d endp\n" % (i, i) for i in range(n)))
    write(os.path.join(d, "keep.txt"), "".join("P%d\n" % i for i in range(n)))
    return ["--keep=keep.txt", "a.asm"], n


def keep_long_name(d, scale=1):
    # 100,000 entries that keep nothing, in a keep file whose own name is 3,805 bytes long: every
    # stale entry names the keep file, in every diagnostic of the line, JSON and SARIF formats.
    n = 100_000 * scale
    write(os.path.join(d, "a.asm"), "P proc\nP endp\n")
    folder = os.path.join(*(["k" * 250] * 15))
    name = os.path.join(folder, "k" * (3805 - len(folder) - 5) + ".txt")
    write(os.path.join(d, name), "".join("a.asm:Q%d\n" % i for i in range(n)))
    return ["--format=sarif", "--keep=" + name, "a.asm"], n


def missing_files(d, scale=1):
    # A list of names no file answers to: each is noted unreadable once, and named on every pass.
    n = 100_000 * scale
    write(os.path.join(d, "missing.lst"), "".join("missing_file_%d.asm\n" % i for i in range(n)))
    return ["@missing.lst"], n


def include_case_folder(d, scale=1):
    # Under --masm, n includes spelt in another case than their files, in one folder of n.
    n = 2_000 * scale
    for i in range(n):
        write(os.path.join(d, "inc", "F%d.INC" % i), "")
    write(os.path.join(d, "main.asm"), "".join("include inc/f%d.inc\n" % i for i in range(n)))
    return ["--masm", "main.asm"], n


def include_up_folders(d, scale=1):
    # Under --masm, n modules in folders of their own, each including '..\inc\f.inc' while the
    # file is F.INC, from one folder of n: n paths that lead to the same folder.
    n = 1_000 * scale
    for i in range(n):
        write(os.path.join(d, "inc", "F%d.INC" % i), "")
        write(os.path.join(d, "m%d" % i, "m.asm"), "include ..\\inc\\f%d.inc\n" % i)
    write(os.path.join(d, "modules.lst"), "".join("m%d/m.asm\n" % i for i in range(n)))
    return ["--masm", "@modules.lst"], n


CASES = [prefix_names, duplicate_names, listed_many_times, include_fan_out, falling_locals,
         long_path, shared_tails, many_labels, keep_file_names, keep_names_only, keep_long_name,
         missing_files, include_case_folder, include_up_folders]


def measure(tool, args, cwd, timeout):
    # Through /usr/bin/time: a child forked from Python would count Python's memory as its own.
    start = time.monotonic()
    proc = subprocess.Popen(["/usr/bin/time", "-f", "%M", tool] + args, cwd=cwd,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    try:
        _, errors = proc.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.communicate()
        return None, None
    seconds = time.monotonic() - start
    return seconds, int(errors.strip().splitlines()[-1]) / 1024


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--base")
    parser.add_argument("--work", default="/tmp/deadsym-hostile")
    parser.add_argument("--only")
    parser.add_argument("--timeout", type=float, default=120)
    parser.add_argument("--scale", type=int, default=1,
                        help="times the records of each case (1, 2, 4, ...: cost per doubling)")
    options = parser.parse_args()
    tools = [("deadsym", os.path.abspath(options.tool))]
    if options.base:
        tools.append(("base", os.path.abspath(options.base)))
    print("%-18s %10s %-8s %9s %10s %12s" % ("case", "records", "build", "seconds", "peak MiB",
                                             "bytes/record"))
    for case in CASES:
        if options.only and case.__name__ != options.only:
            continue
        d = os.path.join(options.work, case.__name__)
        shutil.rmtree(d, ignore_errors=True)
        os.makedirs(d)
        args, records = case(d, options.scale)
        for label, tool in tools:
            seconds, peak = measure(tool, args, d, options.timeout)
            if seconds is None:
                print("%-18s %10d %-8s %9s" % (case.__name__, records, label,
                                              "> %d" % options.timeout))
                continue
            print("%-18s %10d %-8s %9.3f %10.1f %12.0f" % (
                case.__name__, records, label, seconds, peak, peak * 1024 * 1024 / records))
            sys.stdout.flush()
        shutil.rmtree(d, ignore_errors=True)


if __name__ == "__main__":
    main()
