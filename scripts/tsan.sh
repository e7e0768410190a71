#!/usr/bin/env bash
# The tests of the component run-time's threads under ThreadSanitizer: a small tree of its
# own (build-tsan) with the component tests only, run for the calls and releases that race.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DSKARNEL_TSAN=ON -DSKARNEL_BENCH=OFF -DSKARNEL_EXAMPLES=OFF -DSKARNEL_CLI=OFF >/dev/null
cmake --build build-tsan --target component_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  build-tsan/tests/component_tests --gtest_filter='Release.*:Runtime.*'
