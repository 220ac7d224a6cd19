#!/usr/bin/env python3
"""Times --masm on a project of 500 modules that all include one 27,000-line header, against
the same project with the header listed once and no include lines: with every file read once a
pass, the first should cost little more than the second.

    bench/header_bench.py --tool build/deadsym [--work DIR]

Needs hyperfine.
"""
import argparse
import json
import os
import shutil
import subprocess
import tempfile


def generate(root):
    os.makedirs(os.path.join(root, "inc"))
    with open(os.path.join(root, "inc", "big.inc"), "w") as f:
        for i in range(9000):
            f.write("CONST_%d equ %d\nProc%d PROTO :DWORD\nHandle%d TYPEDEF DWORD\n" % (i, i, i, i))
    for folder in ("with", "without"):
        os.makedirs(os.path.join(root, folder))
    for m in range(500):
        body = "".join(
            "M%d_p%d proc\n  LOCAL v:DWORD\n  mov v, CONST_%d\n  call M%d_p%d\n  ret\nM%d_p%d endp\n"
            % (m, k, k, m, (k + 1) % 10, m, k) for k in range(10))
        with open(os.path.join(root, "with", "mod%d.asm" % m), "w") as f:
            f.write("include ..\\inc\\big.inc\n" + body)
        with open(os.path.join(root, "without", "mod%d.asm" % m), "w") as f:
            f.write(body)
    with open(os.path.join(root, "with.lst"), "w") as f:
        f.write("".join("with/mod%d.asm\n" % m for m in range(500)))
    with open(os.path.join(root, "without.lst"), "w") as f:
        f.write("inc/big.inc\n" + "".join("without/mod%d.asm\n" % m for m in range(500)))


def mean(command, cwd):
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run(["hyperfine", "-N", "--style", "none", "--warmup", "1", "--min-runs", "10",
                        "-i", "--export-json", out.name, command], cwd=cwd, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return json.load(open(out.name))["results"][0]["mean"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--work", default="/tmp/deadsym-header")
    options = parser.parse_args()
    tool = os.path.abspath(options.tool)
    shutil.rmtree(options.work, ignore_errors=True)
    generate(options.work)
    included = mean("%s --masm @with.lst" % tool, options.work)
    listed = mean("%s --masm @without.lst" % tool, options.work)
    print("header included by 500 modules: %.3f s; listed once: %.3f s; ratio %.2f" %
          (included, listed, included / listed))
    shutil.rmtree(options.work, ignore_errors=True)


if __name__ == "__main__":
    main()
