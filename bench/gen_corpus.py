#!/usr/bin/env python3
"""Writes a seeded, synthetic MASM project for benchmarking deadsym.

M modules each include one shared include file of EQUs, STRUCTs and PROTOs; every module holds
global data and procedures with LOCALs, labels, calls, jumps and memory operands. About 5% of
the globals, locals, labels and procedures are never referenced.

    gen_corpus.py OUTDIR --modules M --module-lines N --include-lines I [--seed S]
                         [--unclosed-every N]

Writes OUTDIR/shared.inc, OUTDIR/modNNN.asm and OUTDIR/project.lst (the module names).
"""
import argparse
import os
import random

PREFIXES = ["h", "lp", "sz", "dw", "cb", "n", "p", "rc", "pt", "b", "w", "fn"]
WORDS = ["WndMain", "Buffer", "Caption", "Counter", "Size", "Index", "Handle", "Rect", "Point",
         "Flags", "Text", "Count", "Offset", "Length", "Result", "Cursor", "Font", "Brush",
         "Menu", "Item", "Value", "Width", "Height", "Color", "Table", "Entry", "Node", "List"]
UNREFERENCED = 0.05


def make_name(rng, serial):
    return "%s%s%s_%d" % (rng.choice(PREFIXES), rng.choice(WORDS), rng.choice(WORDS), serial)


def write_include(path, rng, lines_wanted):
    """EQU constants, datatype aliases, structures and prototypes."""
    out = ["; shared definitions", ".386", ".model flat, stdcall", ""]
    structs = []
    serial = 0
    while len(out) < lines_wanted:
        kind = rng.random()
        serial += 1
        if kind < 0.55:
            out.append("%-28s EQU %d" % ("WM_%s_%d" % (rng.choice(WORDS).upper(), serial),
                                        rng.randrange(65536)))
        elif kind < 0.65:
            target = rng.choice(["DWORD", "WORD", "BYTE"] + structs[-5:])
            out.append("%-28s EQU <%s>" % ("T%s_%d" % (rng.choice(WORDS).upper(), serial), target))
        elif kind < 0.8:
            name = "%s_%d" % (rng.choice(WORDS).upper(), serial)
            structs.append(name)
            out.append("%s STRUCT" % name)
            for m in range(rng.randrange(3, 9)):
                out.append("  %-20s %s ?" % ("%s%s" % (rng.choice(PREFIXES), rng.choice(WORDS)),
                                              rng.choice(["DWORD", "WORD", "BYTE"])))
            out.append("%s ENDS" % name)
        else:
            out.append("Api%s_%d PROTO :DWORD, :DWORD" % (rng.choice(WORDS), serial))
        if rng.random() < 0.05:
            out.append("; " + " ".join(rng.choice(WORDS) for _ in range(6)))
    with open(path, "w", newline="\r\n") as f:
        f.write("\n".join(out) + "\n")
    return structs or ["DWORD"]


def write_module(path, rng, index, lines_wanted, structs, serial, unclosed_every):
    out = ["; module %d" % index, ".386", ".model flat, stdcall", "option casemap:none",
           "include shared.inc", "", ".data"]
    # Globals take about 30% of the module, procedures the rest.
    globals_ = []
    for _ in range(int(lines_wanted * 0.3)):
        serial += 1
        name = make_name(rng, serial)
        globals_.append(name)
        kind = rng.random()
        if kind < 0.3:
            out.append('%-30s db "%s", 0' % (name, rng.choice(WORDS)))
        elif kind < 0.7:
            out.append("%-30s DWORD 0" % name)
        elif kind < 0.9:
            out.append("%-30s %s <>" % (name, rng.choice(structs)))
        else:
            out.append("%-30s dd 16 dup(0)" % name)
    referenced = [g for g in globals_ if rng.random() >= UNREFERENCED]
    rng.shuffle(referenced)
    out += ["", ".code"]
    procs = []
    while len(out) < lines_wanted:
        serial += 1
        proc = "%s_%d" % (rng.choice(["Init", "Draw", "Handle", "Update", "Read", "Write"]) +
                          rng.choice(WORDS), serial)
        if unclosed_every and serial % unclosed_every == 0:
            proc = "Sends" + proc  # "SendsX endp" holds ENDS: the procedure is never closed
        procs.append(proc)
        locals_ = [make_name(rng, serial * 10 + k) for k in range(3)]
        out.append("%s proc uses ebx esi hWnd:DWORD, wParam:DWORD" % proc)
        out.append("    LOCAL %s:DWORD, %s:%s," % (locals_[0], locals_[1], rng.choice(structs)))
        out.append("          %s[64]:BYTE" % locals_[2])
        for local in locals_:
            if rng.random() >= UNREFERENCED:
                out.append("    mov     %s, eax" % local)
        for _ in range(12):
            name = referenced.pop() if referenced else rng.choice(globals_)
            out.append(rng.choice(["    mov     eax, %s", "    lea     esi, %s",
                                   "    push    offset %s", "    add     %s, ecx",
                                   "    mov     ecx, [%s+4]", "    inc     DWORD PTR %s"]) % name)
        label = "L%s_%d" % (proc, serial)
        out.append("    cmp     eax, 0")
        if rng.random() >= UNREFERENCED:
            out.append("    je      %s" % label)
        if len(procs) > 1 and rng.random() >= UNREFERENCED:
            out.append("    invoke  %s, hWnd, eax" % procs[-2])
        out.append("    xor     eax, eax        ; clear the result")
        out.append("%s:" % label)
        out.append("    ret")
        out.append("%s endp" % proc)
        out.append("")
    out.append("end")
    with open(path, "w", newline="\r\n") as f:
        f.write("\n".join(out) + "\n")
    return serial


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("outdir")
    parser.add_argument("--modules", type=int, default=1)
    parser.add_argument("--module-lines", type=int, default=5000)
    parser.add_argument("--include-lines", type=int, default=20000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--unclosed-every", type=int, default=0,
                        help="name every Nth procedure so that its end is never recognised")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    os.makedirs(args.outdir, exist_ok=True)
    structs = write_include(os.path.join(args.outdir, "shared.inc"), rng, args.include_lines)
    serial = 0
    names = []
    for m in range(args.modules):
        name = "mod%03d.asm" % m
        names.append(name)
        serial = write_module(os.path.join(args.outdir, name), rng, m, args.module_lines, structs,
                              serial, args.unclosed_every)
    with open(os.path.join(args.outdir, "project.lst"), "w") as f:
        f.write("\n".join(names) + "\n")


if __name__ == "__main__":
    main()
