#!/usr/bin/env python3
"""Runs clang-tidy on every source file of src/, skipping the files it has already passed.

clang-tidy takes a quarter of an hour on two cores for the whole of src/, and a commit mostly
touches a few files. Like ccache for the builds, a cache folder that outlives the clone remembers
which inputs clang-tidy passed, so a run checks again only what could have changed.

A file's key is a hash of everything its result depends on: clang-tidy's version, the text of
the .clang-tidy files, the arguments it is run with, the file's compile command and the file as
the compiler sees it after preprocessing, so that a change to any header it includes (ours, the
standard library's or clang's own) changes the key. Only a clean pass is recorded: exit status 0
and no diagnostics. A failure is never cached, so it shows again on every run until it is fixed.

Usage: tidy_cached.py BUILD_DIR (the build tree with compile_commands.json). Cache folder:
$XDG_CACHE_HOME/deadsym-ci/tidy (or ~/.cache/...), one empty file per key.
"""

import concurrent.futures
import hashlib
import json
import os
import shlex
import shutil
import subprocess
import sys
import time

# As .ci/run ran it before the cache: GCC's warning options in the compile commands are no
# business of clang's.
TIDY_ARGS = ["--quiet", "--extra-arg=-Wno-unknown-warning-option"]
JOBS = 2  # the machine's two cores
# An entry no run has used for this long belongs to code long gone.
STALE_SECONDS = 30 * 24 * 3600


def run(args, cwd=None):
    return subprocess.run(args, cwd=cwd, capture_output=True, check=False)


def compile_arguments(entry):
    """The entry's compile command without its output: no -o FILE, no -c."""
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    kept = []
    skip_next = False
    for arg in args:
        if skip_next:
            skip_next = False
        elif arg == "-o":
            skip_next = True
        elif arg != "-c" and not arg.startswith("-o"):
            kept.append(arg)
    return kept


def preprocessor(tidy):
    """The clang installed beside clang-tidy: it reads the same built-in headers and defines the
    same macros (__clang__ among them) as clang-tidy, so its preprocessed text is what clang-tidy
    parses. Without it, the compile command's own compiler."""
    beside = os.path.join(os.path.dirname(os.path.realpath(tidy)), "clang++")
    return beside if os.access(beside, os.X_OK) else None


def file_key(entry, root, common, clang):
    args = compile_arguments(entry)
    if clang:
        args = [clang] + args[1:] + ["-Wno-unknown-warning-option"]
    # With its comments (-C): a NOLINT comment changes what clang-tidy reports.
    result = run(args + ["-E", "-C"], cwd=entry["directory"])
    if result.returncode != 0:
        return None  # clang-tidy will then report what is wrong
    digest = hashlib.sha256(common)
    # Names under the clone are taken relative to it, so that a fresh clone elsewhere still hits
    # (as ccache does for the builds).
    for part in (entry["directory"], " ".join(args), result.stdout.decode("utf-8", "replace")):
        digest.update(part.replace(root, "<root>").encode() + b"\0")
    return digest.hexdigest()


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    root = subprocess.run(["git", "rev-parse", "--show-toplevel"], capture_output=True,
                          check=True, text=True).stdout.strip()
    tidy = shutil.which("clang-tidy")
    clang = preprocessor(tidy)
    cache = os.path.join(os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"),
                         "deadsym-ci", "tidy")
    os.makedirs(cache, exist_ok=True)

    files = run(["git", "ls-files", "src/*.cc"], cwd=root).stdout.decode().split()
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        entries = {os.path.realpath(e["file"]): e for e in json.load(f)}

    common = hashlib.sha256()
    common.update(run([tidy, "--version"]).stdout)
    if clang:
        common.update(run([clang, "--version"]).stdout)
    common.update(" ".join(TIDY_ARGS).encode())
    for config in run(["git", "ls-files", "*.clang-tidy", ".clang-tidy"], cwd=root).stdout.split():
        with open(os.path.join(root, config.decode()), "rb") as f:
            common.update(config + b"\0" + f.read())
    common = common.digest()

    def key(name):
        entry = entries.get(os.path.realpath(os.path.join(root, name)))
        # A file outside the compile commands is never skipped; clang-tidy says why.
        return file_key(entry, root, common, clang) if entry else None

    with concurrent.futures.ThreadPoolExecutor(JOBS) as pool:
        keys = dict(zip(files, pool.map(key, files)))

    def cached(name):
        return keys[name] is not None and os.path.exists(os.path.join(cache, keys[name]))

    hits = [name for name in files if cached(name)]
    for name in hits:
        os.utime(os.path.join(cache, keys[name]))  # still in use: keep it
    misses = [name for name in files if not cached(name)]

    def check(name):
        return name, run([tidy, "-p", build] + TIDY_ARGS + [name], cwd=root)

    failed = False
    with concurrent.futures.ThreadPoolExecutor(JOBS) as pool:
        for name, result in pool.map(check, misses):
            # clang-tidy prints its findings on standard output; standard error holds only its
            # count of suppressed warnings, unless it could not run at all.
            sys.stdout.write(result.stdout.decode("utf-8", "replace"))
            if result.returncode != 0:
                failed = True
                if not result.stdout.strip():
                    sys.stdout.write(result.stderr.decode("utf-8", "replace"))
                print(f"clang-tidy failed on {name} (exit status {result.returncode})")
            elif not result.stdout.strip() and keys[name] is not None:
                open(os.path.join(cache, keys[name]), "wb").close()

    now = time.time()
    for entry in os.scandir(cache):
        if now - entry.stat().st_mtime > STALE_SECONDS:
            os.remove(entry.path)

    print(f"clang-tidy: {len(files)} files checked, {len(hits)} taken from the cache")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
