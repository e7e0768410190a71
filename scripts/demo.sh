#!/usr/bin/env bash
# The first thing to run: installs what the tool needs, builds the library and the tool only
# (in build-demo/, its log in build-demo/build.log), then encrypts, checks and decrypts the
# bundled samples.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${SKARNEL_DEMO_DIR:-build-demo}
bash scripts/install-deps.sh demo
mkdir -p "$build"
echo "building the library and the tool in $build/ ..."
if ! { cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKARNEL_TESTS=OFF \
  -DSKARNEL_BENCH=OFF -DSKARNEL_DESKTOP=OFF -DSKARNEL_EXAMPLES=OFF &&
  cmake --build "$build" --target skarnel; } >"$build/build.log" 2>&1; then
  tail -n 40 "$build/build.log" >&2
  echo "demo.sh: the build failed; the whole log is $build/build.log" >&2
  exit 1
fi
bash samples/demo.sh "$build/cli/skarnel"
