#!/usr/bin/env bash
# Whole-run benchmark: builds Release, generates three seeded corpora, and prints for each the
# lines read per pass, the declared names, deadsym's wall time and peak memory, the time to read
# the same files four times with cat, the ratio of the two, the time to read them four times
# through one buffer as deadsym does (cat takes a new buffer for each file, and pays its page
# faults each time), the ratio to that, and the time of a --masm run as a
# multiple of the plain one (--masm reads the shared include once a pass, not once a module). On the small corpus it also
# checks that the output equals, byte for byte, that of the build that tests every symbol
# against every line and reads every file in every pass.
#
#   bench/run_bench.sh [small|medium|large|unclosed ...]     (default: small medium large)
#
# Needs python3, hyperfine and /usr/bin/time (Debian: hyperfine, time).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${BENCH_DIR:-/tmp/deadsym-bench}
build=$root/build-bench
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(small medium large)

# shellcheck source=bench/build_quietly.sh
. "$root/bench/build_quietly.sh"
mkdir -p "$work"
build_quietly "$work/configure.log" cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release -DDEADSYM_BENCH=ON -DDEADSYM_TESTS=OFF
build_quietly "$work/build.log" cmake --build "$build"
tool=$build/deadsym
simple=$build/bench/deadsym_simple
read_files=$build/bench/deadsym_read_files

corpus_args() {
  case "$1" in
    small) echo "--modules 1 --module-lines 5000 --include-lines 5000" ;;
    medium) echo "--modules 4 --module-lines 6000 --include-lines 20000" ;;
    large) echo "--modules 40 --module-lines 6000 --include-lines 20000" ;;
    # The large corpus with no procedure end ever recognised: the locals pile up.
    unclosed) echo "--modules 40 --module-lines 6000 --include-lines 20000 --unclosed-every 1" ;;
    *) echo "unknown size $1" >&2; exit 2 ;;
  esac
}

# Mean wall time in seconds of a command, over repeated runs.
mean_seconds() {
  local json
  json=$(mktemp)
  hyperfine --style none --warmup 1 --min-runs 5 --export-json "$json" -i "$1" >/dev/null 2>&1
  python3 -c 'import json,sys; print("%.4f" % json.load(open(sys.argv[1]))["results"][0]["mean"])' "$json"
  rm -f "$json"
}

printf '%-7s %12s %10s %10s %10s %10s %8s %10s %8s %10s %10s\n' size lines/pass names \
  "deadsym s" "peak MiB" "cat x4 s" ratio "read x4 s" ratio "ns/line" "--masm x"
for size in "${sizes[@]}"; do
  dir=$work/$size
  rm -rf "$dir"
  # shellcheck disable=SC2046
  python3 "$root/bench/gen_corpus.py" "$dir" $(corpus_args "$size") --seed 12
  cd "$dir"
  # The files one pass reads: every module, and the shared include once per module.
  : >cat-list
  while IFS= read -r module; do printf '%s\nshared.inc\n' "$module" >>cat-list; done <project.lst
  printf '#!/bin/sh\nfor pass in 1 2 3 4; do xargs cat <cat-list >/dev/null; done\n' >cat4.sh

  lines=$("$tool" @project.lst | sed -n 's/^Total lines: //p' || true)
  names=$("$tool" -v @project.lst |
    grep -c -E '^ Found (global variable|local variable|label)|^ Found/Entering procedure' || true)
  seconds=$(mean_seconds "$tool @project.lst")
  peak_kib=$( (/usr/bin/time -f "%M" "$tool" @project.lst >/dev/null || true) 2>&1 | tail -n 1)
  cat_seconds=$(mean_seconds "sh cat4.sh")
  read_seconds=$(mean_seconds "$read_files cat-list 4")
  masm_seconds=$(mean_seconds "$tool --masm @project.lst")
  python3 - "$size" "$lines" "$names" "$seconds" "$peak_kib" "$cat_seconds" "$read_seconds" \
    "$masm_seconds" <<'PY'
import sys
size, lines, names, secs, peak, cat, read, masm = sys.argv[1:]
lines, names, secs, peak, cat, read, masm = (int(lines), int(names), float(secs), int(peak),
                                             float(cat), float(read), float(masm))
print("%-7s %12d %10d %10.3f %10.1f %10.3f %8.1f %10.3f %8.1f %10.1f %10.2f" % (
    size, lines, names, secs, peak / 1024, cat, secs / cat, read, secs / read,
    secs * 1e9 / (4 * lines), masm / secs))
PY
  if [ "$size" = small ]; then
    # Plain runs repeat readings of the shared include; verbose runs read every file.
    for flag in "" -v; do
      if cmp -s <("$tool" $flag @project.lst) <("$simple" $flag @project.lst); then
        echo "        small: output identical to the every-record, every-reading build (${flag:-plain} run)"
      else
        echo "        small: OUTPUT DIFFERS from the every-record, every-reading build (${flag:-plain} run)" >&2
        exit 1
      fi
    done
  fi
done
