#!/usr/bin/env bash
# Runs a program that plants a fault and passes only when the run fails with the sanitizer's report
# of it: a check that lets the planted fault through has stopped seeing what it guards.
#   expect_report.sh <extended regex of the report> <program> [args...]
set -uo pipefail
pattern="$1"
shift
output=$("$@" 2>&1)
status=$?
printf '%s\n' "$output"
if ((status == 0)); then
  echo "expect_report: the run succeeded; the planted fault went unreported" >&2
  exit 1
fi
if ! grep -Eq -- "$pattern" <<<"$output"; then
  echo "expect_report: the run failed (status $status) without a report matching: $pattern" >&2
  exit 1
fi
echo "expect_report: reported as it must be"
