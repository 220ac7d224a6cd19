#!/usr/bin/env bash
# Checks that a change left the plain reading alone: builds REV (a commit before the change) and
# the working tree, runs both, plainly and verbose, on generated projects of many seeds and
# shapes and on the whole-run fuzz corpus, and fails on the first output or exit status that
# differs.
#
#   bench/compare_builds.sh REV [ROUNDS]       (default: 40 rounds)
#
# Needs python3 and git.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rev=$1
rounds=${2:-40}
work=$(mktemp -d)
trap 'git -C "$root" worktree remove --force "$work/old" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

git -C "$root" worktree add --detach "$work/old" "$rev" >/dev/null 2>&1
# shellcheck source=bench/build_quietly.sh
. "$root/bench/build_quietly.sh"
for tree in "$work/old" "$root"; do
  build_quietly "$work/configure.log" cmake -S "$tree" -B "$tree/build-compare" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DDEADSYM_TESTS=OFF
  build_quietly "$work/build.log" cmake --build "$tree/build-compare" --target deadsym
done
old=$work/old/build-compare/deadsym
new=$root/build-compare/deadsym

compare() {  # compare DIR ARGS...
  local dir=$1
  shift
  for verbose in "" "-v"; do
    local a b sa=0 sb=0
    a=$(cd "$dir" && "$old" $verbose "$@") || sa=$?
    b=$(cd "$dir" && "$new" $verbose "$@") || sb=$?
    if [ "$a" != "$b" ] || [ "$sa" != "$sb" ]; then
      echo "DIFFERENT: in $dir: deadsym $verbose $*" >&2
      exit 1
    fi
  done
}

for round in $(seq 1 "$rounds"); do
  dir=$work/corpus-$round
  modules=$((1 + round % 5))
  unclosed=$((round % 3 == 0 ? 3 : 0))
  args=(--modules "$modules" --module-lines $((200 + 37 * round)) --include-lines $((100 + 53 * round))
    --seed "$round")
  [ "$unclosed" -gt 0 ] && args+=(--unclosed-every "$unclosed")
  python3 "$root/bench/gen_corpus.py" "$dir" "${args[@]}" >/dev/null
  compare "$dir" @project.lst
done
# Each fuzz input as a source file of its own, and the examples.
mkdir -p "$work/fuzz"
for input in "$root"/fuzz/corpus/*/* "$root"/fuzz/regressions/*/*; do
  [ -f "$input" ] || continue
  cp "$input" "$work/fuzz/input.asm"
  compare "$work/fuzz" input.asm
done
compare "$root/examples" @project.lst
compare "$root/examples/win32app" @app.lst
echo "same output and exit status on $rounds generated projects, the fuzz corpus and the examples"
