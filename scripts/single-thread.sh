#!/usr/bin/env bash
# The library and its tests built with SKARNEL_THREADS=OFF, every stage of the file engine on
# the caller's thread (as the web page runs it), in build-single/. The Python module stays out:
# its tests of Ctrl-C during a stream count on the stream running on a thread of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-single -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKARNEL_WERROR=ON \
  -DSKARNEL_THREADS=OFF -DSKARNEL_DESKTOP=OFF -DSKARNEL_BENCH=OFF -DSKARNEL_EXAMPLES=OFF \
  -DSKARNEL_PYTHON=OFF >/dev/null
cmake --build build-single -j "$(nproc)"
ctest --test-dir build-single --output-on-failure -j "$(nproc)"
