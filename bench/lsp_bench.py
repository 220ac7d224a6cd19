#!/usr/bin/env python3
"""Times the language server (deadsym --lsp) as an editor uses it: on a generated project of
about 300,000 lines (bench/gen_corpus.py), it opens one module and replays edits, each a full
text change: delete the only use of a global, restore it, add a label elsewhere, and type a
label a key at a time (--key-interval apart, each key a change). For each kind of edit it prints
the time from sending the change (the last key) to receiving the diagnostics that answer it
(median and max), the server's CPU time a cycle of the four (which a loaded machine does not
inflate as it does the times), and the server's memory (peak and current resident set) after the first edits
and after all of them: the memory should be bounded by the project, not by the number of edits.
The first edit after opening is timed apart: the server may still be filling what it keeps of
the project for the runs after edits.

    bench/lsp_bench.py --tool build/deadsym [--work DIR] [--cycles 30] [--modules 28]
                       [--module-lines 10000] [--include-lines 20000]
    bench/lsp_bench.py --tool build/deadsym --project DIR --module FILE [--cycles 30]

With --project, an existing workspace folder is served as it stands (its .deadsym, or every .asm
under it with --masm) and FILE (relative to it) is opened; the edits add an unused label at its
start and take it away again.

The time includes the server's debounce (it waits for a pause in typing before it runs) and
the framing of a whole module's text as JSON both ways, as an editor would see it.
"""
import argparse
import json
import os
import pathlib
import queue
import re
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def read_message(stream):
    """The next message the server wrote on `stream`, parsed; None at its end."""
    length = None
    while True:
        line = stream.readline()
        if not line:
            return None
        line = line.strip()
        if not line:
            break
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value)
    return json.loads(stream.read(length))


class Server:
    """deadsym --lsp as a child process; messages are read on a thread, each with the time it
    arrived."""

    def __init__(self, tool, log):
        self.process = subprocess.Popen([tool, "--lsp"], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=log)
        self.messages = queue.Queue()
        self.next_id = 1
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        while True:
            message = read_message(self.process.stdout)
            self.messages.put((time.perf_counter(), message))
            if message is None:
                return

    def send(self, message):
        body = json.dumps(message).encode()
        self.process.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        self.process.stdin.flush()
        return time.perf_counter()

    def notify(self, method, params):
        return self.send({"jsonrpc": "2.0", "method": method, "params": params})

    def request(self, method, params):
        self.next_id += 1
        self.send({"jsonrpc": "2.0", "id": self.next_id, "method": method, "params": params})
        return self.next_id

    def wait(self, wanted, timeout):
        """The first message (and its time) for which wanted(message) holds. Requests of the
        server are answered with null; everything else is passed over."""
        deadline = time.perf_counter() + timeout
        while True:
            try:
                left = max(0.0, deadline - time.perf_counter())
                arrived, message = self.messages.get(timeout=left)
            except queue.Empty:
                sys.exit("the server sent no awaited answer within %g s" % timeout)
            if message is None:
                sys.exit("the server closed its output (status %s)" % self.process.wait())
            if "method" in message and "id" in message:
                self.send({"jsonrpc": "2.0", "id": message["id"], "result": None})
            elif message.get("method") == "window/showMessage":
                print("  server says: %s" % message["params"].get("message"), file=sys.stderr)
            if wanted(message):
                return arrived, message

    def cpu_seconds(self):
        """User and system time the server has taken so far, all threads (Linux)."""
        with open("/proc/%d/stat" % self.process.pid) as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def memory_kib(self):
        """Peak and current resident set of the server, in KiB (Linux)."""
        fields = {}
        with open("/proc/%d/status" % self.process.pid) as status:
            for line in status:
                name, _, value = line.partition(":")
                fields[name] = value.split()[0] if value.split() else ""
        return int(fields["VmHWM"]), int(fields["VmRSS"])


def diagnostics_for(uri, predicate):
    def wanted(message):
        return (message.get("method") == "textDocument/publishDiagnostics"
                and message["params"]["uri"] == uri and predicate(message["params"]["diagnostics"]))
    return wanted


def names_in(diagnostics):
    return {m.group(1) for d in diagnostics for m in [re.search(r"'([^']*)'", d["message"])] if m}


def pick_lone_use(root, lines, reported):
    """A global of the module that is used once in the whole project, on a line of the module:
    (its name, the index of the line that uses it)."""
    counts = {}
    word = re.compile(r"[A-Za-z_@?$][A-Za-z0-9_@?$]*")
    for name in sorted(os.listdir(root)):
        if name.endswith((".asm", ".inc")):
            with open(os.path.join(root, name), newline="") as f:
                for w in word.findall(f.read()):
                    counts[w] = counts.get(w, 0) + 1
    in_data = False
    globals_ = []
    for line in lines:
        if line.strip() in (".data", ".code"):
            in_data = line.strip() == ".data"
        elif in_data and line.strip():
            globals_.append(line.split()[0])
    for name in globals_:
        if counts.get(name) == 2:
            uses = [i for i, line in enumerate(lines)
                    if re.search(r"\b%s\b" % re.escape(name), line) and not line.startswith(name)]
            if len(uses) == 1 and name not in reported:
                return name, uses[0]
    sys.exit("no global of the module is used exactly once")


def print_first_edit(times, kind):
    """The first edit after opening is timed apart: it may come while the server is still
    filling what it keeps of the project for the runs after edits."""
    first = times[kind].pop(0)
    print("the first edit after opening (%s): %.0f ms" % (kind, first * 1000))


def summary(times):
    ms = [t * 1000 for t in times]
    return "median %7.1f ms, max %7.1f ms (%d edits)" % (statistics.median(ms), max(ms), len(ms))


def replay(server, uri, version, edits, times, timeout):
    """Sends each edit (kind, text, wanted: a test of the names reported) as a full text change
    of `uri` and waits for the diagnostics that answer it, noting the time under its kind.
    Returns the document's version after them."""
    for kind, new_text, expected in edits:
        version += 1
        sent = server.notify("textDocument/didChange", {
            "textDocument": {"uri": uri, "version": version},
            "contentChanges": [{"text": new_text}]})
        arrived, _ = server.wait(diagnostics_for(uri, lambda d: expected(names_in(d))), timeout)
        times[kind].append(arrived - sent)
    return version


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--work")
    parser.add_argument("--cycles", type=int, default=30,
                        help="rounds of the three edits (delete a use, restore it, add a label)")
    parser.add_argument("--modules", type=int, default=28)
    parser.add_argument("--module-lines", type=int, default=10000)
    parser.add_argument("--include-lines", type=int, default=20000)
    parser.add_argument("--timeout", type=float, default=30.0)
    parser.add_argument("--key-interval", type=float, default=80.0,
                        help="milliseconds between the keys of the typed label")
    parser.add_argument("--project", help="an existing workspace folder, served as it stands")
    parser.add_argument("--module", help="with --project: the file to open, relative to it")
    args = parser.parse_args()
    if args.project:
        return existing_project(args)
    tool = os.path.abspath(args.tool)
    work = args.work or tempfile.mkdtemp(prefix="lsp_bench_")
    root = os.path.join(work, "project")
    if not os.path.exists(os.path.join(root, "project.lst")):
        subprocess.run([sys.executable, os.path.join(HERE, "gen_corpus.py"), root,
                        "--modules", str(args.modules), "--module-lines", str(args.module_lines),
                        "--include-lines", str(args.include_lines)], check=True)
    with open(os.path.join(root, ".deadsym"), "w") as f:
        f.write("--masm\n@project.lst\n")
    total_lines = 0
    for name in os.listdir(root):
        if name.endswith((".asm", ".inc")):
            with open(os.path.join(root, name), "rb") as f:
                total_lines += f.read().count(b"\n")

    # The same project as one run of the command line, for comparison.
    before = os.times()
    started = time.perf_counter()
    subprocess.run([tool, "--masm", "--quiet", "@project.lst"], cwd=root,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    command_line = time.perf_counter() - started
    after = os.times()
    command_line_cpu = (after.children_user - before.children_user +
                        after.children_system - before.children_system)

    module = os.path.join(root, "mod%03d.asm" % (args.modules // 2))
    uri = pathlib.Path(module).as_uri()
    with open(module, newline="") as f:
        text = f.read()
    lines = text.split("\r\n")

    log = open(os.path.join(work, "server.log"), "w")
    server = Server(tool, log)
    started = time.perf_counter()
    ident = server.request("initialize", {
        "processId": os.getpid(), "rootUri": pathlib.Path(root).as_uri(),
        "workspaceFolders": [{"uri": pathlib.Path(root).as_uri(), "name": "project"}],
        "capabilities": {}})
    server.wait(lambda m: m.get("id") == ident and "method" not in m, args.timeout)
    server.notify("initialized", {})
    server.notify("textDocument/didOpen", {"textDocument": {
        "uri": uri, "languageId": "masm", "version": 1, "text": text}})
    arrived, first = server.wait(diagnostics_for(uri, lambda d: True), args.timeout)
    opening = arrived - started
    reported = names_in(first["params"]["diagnostics"])

    name, use = pick_lone_use(root, lines, reported)
    # A label added in another procedure than the use's, far from it.
    elsewhere = next(i for i in range((use + len(lines) // 2) % len(lines), len(lines))
                     if lines[i].strip() == "ret")
    without_use = "\r\n".join(lines[:use] + lines[use + 1:])

    version = 1
    times = {"delete a use": [], "restore it": [], "add a label elsewhere": [],
             "type a label": []}
    memory_early = None
    cpu_before = server.cpu_seconds()
    for cycle in range(args.cycles):
        label = "Lbench_%d" % cycle
        with_label = "\r\n".join(lines[:elsewhere] + [label + ":"] + lines[elsewhere:])
        edits = [("delete a use", without_use, lambda n: name in n and label not in n),
                 ("restore it", text, lambda n: name not in n and label not in n),
                 ("add a label elsewhere", with_label, lambda n: label in n and name not in n)]
        version = replay(server, uri, version, edits, times, args.timeout)
        # A label typed a key at a time, as fast as a quick typist: each key a change, whose
        # run the next key makes stale; the time runs from the last key.
        typed = "Ltyped_%d" % cycle
        for end in range(1, len(typed) + 1):
            version += 1
            partial = "\r\n".join(lines[:elsewhere] + [typed[:end] + ":"] + lines[elsewhere:])
            sent = server.notify("textDocument/didChange", {
                "textDocument": {"uri": uri, "version": version},
                "contentChanges": [{"text": partial}]})
            if end < len(typed):
                time.sleep(args.key_interval / 1000)
        arrived, _ = server.wait(diagnostics_for(uri, lambda d: typed in names_in(d)),
                                 args.timeout)
        times["type a label"].append(arrived - sent)
        if cycle == 0:
            memory_early = server.memory_kib()
    memory_late = server.memory_kib()
    cpu_per_cycle = server.cpu_seconds() - cpu_before

    ident = server.request("shutdown", None)
    server.wait(lambda m: m.get("id") == ident and "method" not in m, args.timeout)
    server.notify("exit", None)
    status = server.process.wait(timeout=args.timeout)

    print("project: %s lines in %d modules and one include file (%s)" %
          (format(total_lines, ","), args.modules, root))
    print("command line run (--masm --quiet @project.lst): %.0f ms, CPU %.0f ms" %
          (command_line * 1000, command_line_cpu * 1000))
    print("initialize to the opened file's first diagnostics: %.0f ms" % (opening * 1000))
    print_first_edit(times, "delete a use")
    print("one module open (%s lines); from didChange to its diagnostics:" %
          format(len(lines), ","))
    for kind, values in times.items():
        print("  %-22s %s" % (kind, summary(values)))
    print("  %-22s %s" % ("all", summary([t for k, v in times.items() if k != "type a label"
                                           for t in v])))
    # On a loaded machine the times above wait for the cores; the CPU time does not.
    print("server CPU time a cycle of edits (all threads): %.0f ms" %
          (cpu_per_cycle * 1000 / args.cycles))
    print("server memory after 1 cycle of edits: peak %.1f MiB, resident %.1f MiB" %
          (memory_early[0] / 1024, memory_early[1] / 1024))
    print("server memory after %d cycles (%d edits): peak %.1f MiB, resident %.1f MiB" %
          (args.cycles, version - 1, memory_late[0] / 1024, memory_late[1] / 1024))
    print("exit status after shutdown and exit: %d" % status)


def existing_project(args):
    tool = os.path.abspath(args.tool)
    root = os.path.abspath(args.project)
    module = os.path.join(root, args.module)
    uri = pathlib.Path(module).as_uri()
    with open(module, "rb") as f:
        text = f.read().decode("utf-8", "replace")
    ending = "\r\n" if "\r\n" in text else "\n"
    log = open(os.devnull, "w")
    server = Server(tool, log)
    started = time.perf_counter()
    ident = server.request("initialize", {"processId": os.getpid(),
                                          "rootUri": pathlib.Path(root).as_uri(),
                                          "capabilities": {}})
    server.wait(lambda m: m.get("id") == ident and "method" not in m, args.timeout)
    server.notify("initialized", {})
    server.notify("textDocument/didOpen", {"textDocument": {
        "uri": uri, "languageId": "masm", "version": 1, "text": text}})
    # A file without items is sent no list: the first list of any file ends the first run.
    arrived, _ = server.wait(lambda m: m.get("method") == "textDocument/publishDiagnostics",
                             args.timeout)
    opening = arrived - started
    times = {"add a label": [], "take it away": []}
    version = 1
    cpu_before = server.cpu_seconds()
    for cycle in range(args.cycles):
        label = "Lbench_%d" % cycle
        edits = [("add a label", label + ":" + ending + text, lambda n: label in n),
                 ("take it away", text, lambda n: label not in n)]
        version = replay(server, uri, version, edits, times, args.timeout)
    cpu_per_edit = (server.cpu_seconds() - cpu_before) / (2 * args.cycles)
    memory = server.memory_kib()
    ident = server.request("shutdown", None)
    server.wait(lambda m: m.get("id") == ident and "method" not in m, args.timeout)
    server.notify("exit", None)
    status = server.process.wait(timeout=args.timeout)
    print("project: %s, %s open" % (root, args.module))
    print("initialize to the first diagnostics: %.0f ms" % (opening * 1000))
    print_first_edit(times, "add a label")
    for kind, values in times.items():
        print("  %-22s %s" % (kind, summary(values)))
    print("server CPU time an edit (all threads): %.0f ms" % (cpu_per_edit * 1000))
    print("server memory: peak %.1f MiB, resident %.1f MiB" % (memory[0] / 1024, memory[1] / 1024))
    print("exit status after shutdown and exit: %d" % status)


if __name__ == "__main__":
    main()
