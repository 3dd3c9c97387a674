#!/usr/bin/env bash
# Runs every C++ test program of a build whole, as one process each, in the environment CTest gives
# a single test (CTest runs one test per process; this catches state one test leaves to the next).
#   tools/run-test-programs.sh [build dir, default build/asan] [jobs, default nproc]
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/asan}
jobs=${2:-$(nproc 2>/dev/null || echo 2)}
logs=$(mktemp -d)

# Written by the build from the environment CTest gives each test.
source "$build/tests/test_env.sh"

run() {
  local program=$1 log=$logs/$(basename "$1").log
  if "$program" >"$log" 2>&1; then
    echo "passed  $(basename "$program")"
  else
    echo "FAILED  $(basename "$program") (log: $log)"
    return 1
  fi
}
export -f run
export logs

find "$build/tests" -maxdepth 1 -type f -executable -name 'test_*' | sort |
  xargs -P "$jobs" -I{} bash -c 'run {}'
status=$?
((status == 0)) && rm -rf "$logs"
exit $status
