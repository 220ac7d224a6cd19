#!/usr/bin/env python3
"""Times deadsym on inputs built to make it slow or large: names that are prefixes of each
other, thousands of records of one name, a file listed or included very many times, LOCAL lists
of falling length, long paths and long shared name tails; and (issue 41) globs over folders
linked into themselves, many --api patterns, --each over headers that include each other in
pairs, keep entries of one name in many modules, and language server sessions that open many
documents, ask for the symbols of procedures without ENDP, or for the references of a label
declared many times. Prints the wall time, the peak memory and the memory per record of each
run, next to the same figures for another build if one is given (--base), so that a change can
be measured on them. Run it at --scale 1, 2 and 4 to see the cost per doubling; it prints
figures and asserts nothing.

    bench/hostile_bench.py --tool build/deadsym [--base old/deadsym] [--work DIR] [--only NAME]
                           [--scale N]

Needs /usr/bin/time (Debian: time).
"""
import argparse
import os
import resource
import shutil
import signal
import subprocess
import sys
import threading
import time

from lsp_bench import read_message  # the server's frames, read as the other bench reads them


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


def api_linked_folders(d, scale=1):
    # --api='inc/**/*.inc' over n headers in a folder with two links to '.' (and one to '..'):
    # the walk once took time doubling with each of its 32 levels.
    n = 1_000 * scale
    for i in range(n):
        write(os.path.join(d, "inc", "h%d.inc" % i), "P%d PROTO\n" % i)
    for link, target in (("a", "."), ("b", "."), ("up", "..")):
        os.symlink(target, os.path.join(d, "inc", link))
    write(os.path.join(d, "m.asm"), "".join("P%d proc\nP%d endp\n" % (i, i) for i in range(n)))
    return ["--api=inc/**/*.inc", "m.asm"], n


def api_many_patterns(d, scale=1):
    # n --api patterns, each with a wildcard, over a tree of n headers: the tree is listed once
    # for all of them; matching is n patterns times n names (documented).
    n = 300 * scale
    for i in range(n):
        write(os.path.join(d, "inc", "s%d" % (i % 10), "h%d.inc" % i), "P%d PROTO\n" % i)
    write(os.path.join(d, "m.asm"), "".join("P%d proc\nP%d endp\n" % (i, i) for i in range(n)))
    return ["--api=inc/*/h%d.i?c" % i for i in range(n)] + ["m.asm"], n


def each_include_pairs(d, scale=1):
    # --each=file over n headers that include each other in pairs (rings of two), all listed.
    n = 4_000 * scale
    for i in range(n):
        write(os.path.join(d, "h%d.inc" % i), "include h%d.inc\nG%d dd 0\n" % (i ^ 1, i))
    write(os.path.join(d, "all.lst"), "".join("h%d.inc\n" % i for i in range(n)))
    return ["--each=file", "@all.lst"], n


def keep_one_name_many_modules(d, scale=1):
    # n modules that each declare Init, and a keep entry 'mK.asm:Init' for each.
    n = 5_000 * scale
    for i in range(n):
        write(os.path.join(d, "m%d.asm" % i), "Init proc\nInit endp\n")
    write(os.path.join(d, "all.lst"), "".join("m%d.asm\n" % i for i in range(n)))
    write(os.path.join(d, "keep.txt"), "".join("m%d.asm:Init\n" % i for i in range(n)))
    return ["--keep=keep.txt", "@all.lst"], n


def keep_one_line_many_modules(d, scale=1):
    n = 5_000 * scale
    for i in range(n):
        write(os.path.join(d, "m%d.asm" % i), "Init proc\nInit endp\n")
    write(os.path.join(d, "all.lst"), "".join("m%d.asm\n" % i for i in range(n)))
    write(os.path.join(d, "keep.txt"), "".join("m%d.asm:1\n" % i for i in range(n)))
    return ["--keep=keep.txt", "@all.lst"], n


def lsp_frame(message):
    import json
    body = json.dumps(message).encode()
    return b"Content-Length: %d\r\n\r\n" % len(body) + body


def lsp_session(d, middle, request=None):
    # initialize, initialized, the case's messages, shutdown, exit: the session's time is what
    # the server takes to read and answer them all. With `request`, the session instead waits
    # for the first diagnostics (the run the request is answered from), and the time is that of
    # the request alone.
    uri = "file://" + os.path.abspath(d)
    if request is not None:
        return ["--lsp"], ("interactive", uri, request(uri))
    data = lsp_frame({"jsonrpc": "2.0", "id": 1, "method": "initialize",
                      "params": {"rootUri": uri}})
    data += lsp_frame({"jsonrpc": "2.0", "method": "initialized", "params": {}})
    data += b"".join(lsp_frame(m) for m in middle(uri))
    data += lsp_frame({"jsonrpc": "2.0", "id": 99, "method": "shutdown"})
    data += lsp_frame({"jsonrpc": "2.0", "method": "exit"})
    with open(os.path.join(d, "session.in"), "wb") as f:
        f.write(data)
    return ["--lsp"], "session.in"


def lsp_open_burst(d, scale=1):
    # A client that opens every file of a workspace: n didOpen notifications in one burst.
    n = 2_000 * scale
    write(os.path.join(d, ".deadsym"), "m.asm\n")
    write(os.path.join(d, "m.asm"), "Start proc\nStart endp\n")

    def middle(uri):
        return [{"jsonrpc": "2.0", "method": "textDocument/didOpen",
                 "params": {"textDocument": {"uri": "%s/d%d.asm" % (uri, i), "languageId": "asm",
                                             "version": 1, "text": "L%d:\n" % i}}}
                for i in range(n)]
    return lsp_session(d, middle) + (n,)


def lsp_symbols_without_endp(d, scale=1):
    # documentSymbol on a document of n procedures, none closed by ENDP.
    n = 10_000 * scale
    write(os.path.join(d, ".deadsym"), "m.asm\n")
    write(os.path.join(d, "m.asm"), "".join("P%d proc\n nop\n" % i for i in range(n)))

    def request(uri):
        return {"jsonrpc": "2.0", "id": 2, "method": "textDocument/documentSymbol",
                "params": {"textDocument": {"uri": uri + "/m.asm"}}}
    return lsp_session(d, None, request) + (n,)


def lsp_references_many_declarations(d, scale=1):
    # references of a label declared n times, once in each of n modules.
    n = 2_000 * scale
    lines = []
    for i in range(n):
        # m0.asm has an item nothing names, for the run to publish something.
        write(os.path.join(d, "m%d.asm" % i), "L:\njmp L\n" + ("Dead:\n" if i == 0 else ""))
        lines.append("m%d.asm\n" % i)
    write(os.path.join(d, ".deadsym"), "".join(lines))

    def request(uri):
        return {"jsonrpc": "2.0", "id": 2, "method": "textDocument/references",
                "params": {"textDocument": {"uri": uri + "/m0.asm"},
                           "position": {"line": 0, "character": 0},
                           "context": {"includeDeclaration": True}}}
    return lsp_session(d, None, request) + (n,)


CASES = [prefix_names, duplicate_names, listed_many_times, include_fan_out, falling_locals,
         long_path, shared_tails, many_labels, keep_file_names, keep_names_only, keep_long_name,
         missing_files, include_case_folder, include_up_folders, api_linked_folders,
         api_many_patterns, each_include_pairs, keep_one_name_many_modules,
         keep_one_line_many_modules, lsp_open_burst, lsp_symbols_without_endp,
         lsp_references_many_declarations]


MEMORY_BOUND = 4 << 30


def measure_request(tool, cwd, timeout, session):
    # A server session that waits for the first diagnostics, then times one request.
    _, uri, request = session

    def bounded():
        resource.setrlimit(resource.RLIMIT_AS, (MEMORY_BOUND, MEMORY_BOUND))
    proc = subprocess.Popen(["/usr/bin/time", "-f", "%M", tool, "--lsp"], cwd=cwd,
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            start_new_session=True, preexec_fn=bounded)
    timer = threading.Timer(timeout, lambda: os.killpg(proc.pid, signal.SIGKILL))
    timer.start()
    try:
        proc.stdin.write(lsp_frame({"jsonrpc": "2.0", "id": 1, "method": "initialize",
                                    "params": {"rootUri": uri}}))
        proc.stdin.write(lsp_frame({"jsonrpc": "2.0", "method": "initialized", "params": {}}))
        proc.stdin.flush()
        while True:
            message = read_message(proc.stdout)
            if message is None:
                return None, None
            if message.get("method") == "textDocument/publishDiagnostics":
                break
        # The snapshot requests are answered from is put in place just after the diagnostics
        # are out: until an answer has something in it, the request is asked again.
        while True:
            start = time.monotonic()
            proc.stdin.write(lsp_frame(request))
            proc.stdin.flush()
            while True:
                message = read_message(proc.stdout)
                if message is None:
                    return None, None
                if message.get("id") == request["id"]:
                    break
            seconds = time.monotonic() - start
            if message.get("result"):
                break
            time.sleep(0.2)
        proc.stdin.write(lsp_frame({"jsonrpc": "2.0", "id": 99, "method": "shutdown"}))
        proc.stdin.write(lsp_frame({"jsonrpc": "2.0", "method": "exit"}))
        proc.stdin.close()
        proc.stdout.read()
        errors = proc.stderr.read().decode().strip().splitlines()
        proc.wait()
    finally:
        timer.cancel()
    if not errors or not errors[-1].isdigit():
        return None, None
    return seconds, int(errors[-1]) / 1024


def measure(tool, args, cwd, timeout, stdin=None):
    if isinstance(stdin, tuple):
        return measure_request(tool, cwd, timeout, stdin)
    # Through /usr/bin/time: a child forked from Python would count Python's memory as its own.
    start = time.monotonic()
    source = open(os.path.join(cwd, stdin), "rb") if stdin else subprocess.DEVNULL
    # In a session of its own, so that a time-out ends the tool and not only /usr/bin/time; with
    # its address space bounded, so that a build that blows up (an older one on linked folders)
    # fails instead of taking the machine's memory.
    def bounded():
        resource.setrlimit(resource.RLIMIT_AS, (MEMORY_BOUND, MEMORY_BOUND))
    proc = subprocess.Popen(["/usr/bin/time", "-f", "%M", tool] + args, cwd=cwd, stdin=source,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                            start_new_session=True, preexec_fn=bounded)
    try:
        _, errors = proc.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.communicate()
        return None, None
    seconds = time.monotonic() - start
    last = errors.strip().splitlines()[-1] if errors.strip() else ""
    if not last.isdigit():
        return None, None  # the tool failed (out of memory under the bound)
    return seconds, int(last) / 1024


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
        made = case(d, options.scale)
        # A server session: the arguments, the file its messages come from, the records.
        args, stdin, records = made if len(made) == 3 else (made[0], None, made[1])
        for label, tool in tools:
            seconds, peak = measure(tool, args, d, options.timeout, stdin)
            if seconds is None:
                print("%-18s %10d %-8s %9s" % (case.__name__, records, label,
                                              "> %d s or > %d GiB" % (options.timeout,
                                                                       MEMORY_BOUND >> 30)))
                continue
            print("%-18s %10d %-8s %9.3f %10.1f %12.0f" % (
                case.__name__, records, label, seconds, peak, peak * 1024 * 1024 / records))
            sys.stdout.flush()
        shutil.rmtree(d, ignore_errors=True)


if __name__ == "__main__":
    main()
