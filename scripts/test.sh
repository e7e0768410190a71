#!/usr/bin/env bash
# The whole test suite: formatting, the release build's tests, the installed-package example,
# the Debian package installed and run, the sanitizer build's tests, the run-time's thread
# tests under ThreadSanitizer and every fuzz target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/check-format.sh
bash scripts/check-includes.sh
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"
bash examples/run.sh
bash tests/consumer/run.sh
bash scripts/package-test.sh
bash scripts/sanitize.sh
bash scripts/tsan.sh
bash scripts/fuzz.sh "${SKARNEL_FUZZ_SECONDS:-30}"
