#!/usr/bin/env bash
# The whole test suite: formatting, the release build's tests, the same with every stage on the
# caller's thread, the web page's module and page (built with emscripten, run in Node and
# headless Chromium), the installed-package example,
# the Debian packages checked and installed in a scratch root, the Windows builds under Wine
# (scripts/windows.sh), the sanitizer build's tests, the run-time's thread tests under
# ThreadSanitizer and every fuzz target for a bounded time.
# Every step runs even when one before it failed; the last line sums them up as
# "N passed, N failed": each test of a ctest or GoogleTest run, and each other step as one.
# Temporary files go to a directory of the run's own, removed at the end.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh || exit 1

scratch=$(mktemp -d "${TMPDIR:-/tmp}/skarnel-test-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR=$scratch/tmp
mkdir "$TMPDIR"
passed=0
failed=0

# step NAME COMMAND...: runs a step, shows its output, and counts what it ran.
step() {
  local name=$1 log=$scratch/step.log status tests_passed tests_failed
  shift
  echo "== $name"
  "$@" 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  # ctest: "100% tests passed, 0 tests failed out of 97"; GoogleTest: "[  PASSED  ] 12 tests."
  # A ctest run's own count holds its tests' GoogleTest lines, which it shows on failure.
  read -r tests_passed tests_failed < <(awk '
    / tests failed out of / { cf += $4; cp += $NF - $4; ctest = 1 }
    /^\[  PASSED  \] [0-9]+ test/ { gp += $4 }
    /^\[  FAILED  \] [0-9]+ test/ { gf += $4 }
    END { if (ctest) print cp, cf; else print gp + 0, gf + 0 }' "$log")
  passed=$((passed + tests_passed))
  failed=$((failed + tests_failed))
  if ((tests_passed + tests_failed == 0)); then
    ((status == 0)) && passed=$((passed + 1)) || failed=$((failed + 1))
  elif ((status != 0 && tests_failed == 0)); then
    failed=$((failed + 1))  # the step failed beside its tests (a build, say)
  fi
  ((status == 0)) || echo "== $name failed (status $status)"
}

jobs=$(nproc)
step format bash scripts/check-format.sh
step includes bash scripts/check-includes.sh
step build bash scripts/build.sh
step tests ctest --test-dir build --output-on-failure -j "$jobs"
step single-thread bash scripts/single-thread.sh
step web bash scripts/web.sh --test
step windows bash scripts/windows.sh
step example bash examples/run.sh
step consumer bash tests/consumer/run.sh
step packages bash scripts/package-test.sh
step sanitizers bash scripts/sanitize.sh
step threads bash scripts/tsan.sh
step fuzz bash scripts/fuzz.sh "${SKARNEL_FUZZ_SECONDS:-30}"

echo "$passed passed, $failed failed"
((failed == 0))
