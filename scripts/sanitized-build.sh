#!/usr/bin/env bash
# Configures and builds build-san: clang 14 with AddressSanitizer and
# UndefinedBehaviorSanitizer, the whole test suite and the libFuzzer targets in one tree, so
# scripts/sanitize.sh and scripts/fuzz.sh share one build.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_COMPILER=clang-14 \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DSKARNEL_SANITIZE=ON -DSKARNEL_FUZZ=ON -DSKARNEL_BENCH=OFF -DSKARNEL_EXAMPLES=OFF >/dev/null
cmake --build build-san
