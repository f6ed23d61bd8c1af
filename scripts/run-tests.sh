#!/usr/bin/env bash
# Runs every test of a built tree: the C++ unit tests first, then the page tests and the end-to-end tests side
# by side. The end-to-end tests run one at a time and spend most of their time waiting on the window, so they
# fit beside the page tests, which keep every core busy. Each phase's time is told at its end; the run fails if
# any phase failed. The end-to-end output is kept in build/e2e-tests.log and shown once they are done.
set -uo pipefail
cd "$(dirname "$0")/.."

BUILD=${BUILD:-build}
JOBS=${JOBS:-$(nproc)}
E2E_LOG="$BUILD/e2e-tests.log"
failed=()

took() { echo "== $1: $2 after $(($(date +%s) - $3)) s"; }

start=$(date +%s)
if ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS"; then took 'C++ unit tests' passed "$start"
else took 'C++ unit tests' FAILED "$start"; failed+=('C++ unit tests'); fi

start=$(date +%s)
node --test --test-concurrency=1 tests/e2e/ >"$E2E_LOG" 2>&1 &
e2e=$!
echo "== end-to-end tests started beside the page tests; their output: $E2E_LOG"

if node --test --test-concurrency="$JOBS" tests/page/; then took 'page tests' passed "$start"
else took 'page tests' FAILED "$start"; failed+=('page tests'); fi

wait "$e2e"
e2e_status=$?
cat "$E2E_LOG"
if [ "$e2e_status" -eq 0 ]; then took 'end-to-end tests' passed "$start"
else took 'end-to-end tests' FAILED "$start"; failed+=('end-to-end tests'); fi

if [ "${#failed[@]}" -gt 0 ]; then
  echo "== failed: ${failed[*]}"
  exit 1
fi
echo '== every test passed'
