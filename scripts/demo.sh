#!/usr/bin/env bash
# The main job: install, build, then encrypt, check and decrypt the bundled samples.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
bash samples/demo.sh build/cli/skarnel
