#!/usr/bin/env bash
# Builds and runs tests/consumer: Skarnel added with add_subdirectory by another project, with
# Qt, GoogleTest, Benchmark and CLI11 hidden from CMake.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/skarnel-consumer-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cmake -S "$root/tests/consumer" -B "$scratch" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DSKARNEL_SOURCE_DIR="$root" >/dev/null
cmake --build "$scratch" -j "${SKARNEL_JOBS:-$(nproc)}" >/dev/null
"$scratch/consumer"
