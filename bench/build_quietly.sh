# Sourced by the benchmark scripts: runs a configure or build command with its output in a log,
# and on failure shows the end of that log, so that a benchmark that cannot be built says why
# instead of ending silently.
#
#   build_quietly LOG COMMAND [ARG ...]
build_quietly() {
  local log=$1
  shift
  if ! "$@" >"$log" 2>&1; then
    echo "the build failed: $*" >&2
    tail -n 40 "$log" >&2
    echo "(the whole log: $log)" >&2
    return 1
  fi
}
