#!/usr/bin/env python3
"""Times --each on a collection shaped like an SDK's example tree: 300 program folders of 1 to 3
modules each, all including one windows.inc-like header of about 1 MB and a shared macros
header, against one flat run of the same files. Prints the best of several runs of each, and
the ratio.

    bench/each_bench.py --tool build/deadsym [--work DIR] [--runs 5] [--programs 300]
"""
import argparse
import os
import random
import shutil
import subprocess
import tempfile
import time


def generate(root, programs):
    rng = random.Random(28)
    os.makedirs(os.path.join(root, "include"))
    with open(os.path.join(root, "include", "windows.inc"), "w") as f:
        # Constants, structures and prototypes, as a system header holds them: about 1 MB.
        for i in range(11000):
            f.write("WM_CONST_%d equ %d\n" % (i, i))
            f.write("SomeApi%dA PROTO :DWORD,:DWORD\n" % i)
            if i % 10 == 0:
                f.write("RECT_%d STRUCT\n  left DWORD ?\n  top DWORD ?\n  right DWORD ?\n"
                        "  bottom DWORD ?\nRECT_%d ENDS\n" % (i, i))
            f.write("HANDLE_%d TYPEDEF DWORD\n" % i)
    with open(os.path.join(root, "include", "macros.inc"), "w") as f:
        for i in range(200):
            f.write("m2m_%d MACRO a, b\n  push b\n  pop a\nENDM\n" % i)
    names = []
    for p in range(programs):
        folder = "prog%03d" % p
        os.makedirs(os.path.join(root, folder))
        modules = 1 + rng.randrange(3)
        for m in range(modules):
            lines = ["include include/windows.inc", "include include/macros.inc", ".data"]
            lines += ["szFileName db 260 dup (0)", "hInstance dd 0", "rc%d RECT_10 <>" % m]
            lines += [".code"]
            if m == 0:
                lines += ["start:", "  call WinMain%d" % p, "  ret"]
            for k in range(8):
                lines += ["Proc%d_%d proc hWnd:DWORD" % (m, k), "  LOCAL buf[64]:BYTE",
                          "  LOCAL unused:DWORD", "  mov eax, WM_CONST_%d" % rng.randrange(11000),
                          "  lea eax, buf", "  call Proc%d_%d" % (rng.randrange(modules), k),
                          "  ret", "Proc%d_%d endp" % (m, k)]
            if m == 0:
                lines += ["WinMain%d proc" % p, "  mov eax, hInstance", "  ret",
                          "WinMain%d endp" % p, "end start"]
            name = "%s/mod%d.asm" % (folder, m)
            with open(os.path.join(root, name), "w") as f:
                f.write("\n".join(lines) + "\n")
            names.append(name)
    with open(os.path.join(root, "all.lst"), "w") as f:
        f.write("".join(n + "\n" for n in names))


def best(command, cwd, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--work")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--programs", type=int, default=300)
    args = parser.parse_args()
    tool = os.path.abspath(args.tool)
    root = args.work or tempfile.mkdtemp(prefix="each_bench_")
    if os.path.exists(root):
        shutil.rmtree(root)
    generate(root, args.programs)
    size = os.path.getsize(os.path.join(root, "include", "windows.inc"))
    print("%d programs, header of %d bytes" % (args.programs, size))
    for reading in ([], ["--masm"]):
        flat = best([tool, "--quiet"] + reading + ["@all.lst"], root, args.runs)
        each = best([tool, "--quiet", "--each"] + reading + ["@all.lst"], root, args.runs)
        label = " ".join(reading) or "plain"
        print("%-6s flat %.3f s  --each %.3f s  ratio %.2f" % (label, flat, each, each / flat))
    if not args.work:
        shutil.rmtree(root)


if __name__ == "__main__":
    main()
