#!/usr/bin/env bash
# The web page: installs what is missing (Debian's emscripten and Chromium, Node, and
# playwright-core from the npm registry into build-web/node, never a browser download),
# builds the module with emscripten in build-web/cmake, and writes build-web/site/ and the
# self-contained build-web/skarnel.html.
#
#   scripts/web.sh           build
#   scripts/web.sh --test    build, then the module under Node against the native tool (from
#                            build/, built when missing) and the page in headless Chromium
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-web

missing=()
for p in emscripten chromium nodejs; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
command -v npm >/dev/null || missing+=(npm)
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# Emscripten's tools load Debian's Node modules (acorn), which a Node from elsewhere does
# not look for.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# Keys are judged with zxcvbn compiled in from Debian's source, as in the native build.
bash scripts/zxcvbn-source.sh build-zxcvbn
emcmake cmake -S . -B "$out/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKARNEL_WERROR=ON \
  -DCMAKE_CXX_FLAGS=-fexceptions -DSKARNEL_WEB=ON -DSKARNEL_THREADS=OFF \
  -DSKARNEL_PORTABLE_CIPHER=ON -DSKARNEL_TESTS=OFF -DSKARNEL_BENCH=OFF -DSKARNEL_CLI=OFF \
  -DSKARNEL_DESKTOP=OFF -DSKARNEL_EXAMPLES=OFF -DSKARNEL_ZXCVBN=ON \
  -DSKARNEL_ZXCVBN_SOURCE="$root/build-zxcvbn" >/dev/null
cmake --build "$out/cmake" -j "$(nproc)"
python3 web/assemble.py "$out/cmake/web" "$out"
echo "web: $out/skarnel.html ($(stat -c %s "$out/skarnel.html") bytes), $out/site/"

[[ ${1:-} == --test ]] || exit 0

if [[ ! -x build/cli/skarnel ]]; then bash scripts/build.sh; fi
if [[ ! -d $out/node/node_modules/playwright-core ]]; then
  mkdir -p "$out/node"
  (cd "$out/node" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm install --no-audit --no-fund \
    --silent playwright-core@1)
fi
node web/test/module_test.js "$out/cmake/web" build/cli/skarnel
NODE_PATH=$out/node/node_modules node web/test/page_test.js "$out" build/cli/skarnel
