#!/usr/bin/env bash
# Installs Skarnel into PREFIX (a temporary directory when none is given), builds the example
# hosts against the installed package, checks the pkg-config file and runs the hosts.
#   usage: examples/run.sh [PREFIX]
#          examples/run.sh --installed PREFIX   (Skarnel is installed there already)
# The build tree is build/ (or $SKARNEL_BUILD_DIR); it is configured when it does not exist.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SKARNEL_BUILD_DIR:-$root/build}
install=1
if [[ ${1:-} == --installed ]]; then
  install=0
  shift
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/skarnel-example-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
prefix=${1:-$scratch/prefix}

if ((install)); then
  if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  cmake --build "$build"
  cmake --install "$build" --prefix "$prefix" >/dev/null
fi

cmake -S "$root/examples/host" -B "$scratch/host" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$scratch/host" >/dev/null

# The pkg-config file must lead to the libraries of this prefix.
pc=$(find "$prefix" -name skarnel.pc -print -quit)
[[ -n $pc ]] || { echo "run.sh: no skarnel.pc installed" >&2; exit 1; }
export PKG_CONFIG_PATH=${pc%/*}
libdir=$(pkg-config --variable=libdir skarnel)
[[ -f $libdir/libskarnel.a && -e $libdir/libskarnel.so ]] ||
  { echo "run.sh: pkg-config's libdir $libdir holds no libskarnel" >&2; exit 1; }
echo "pkg-config: skarnel $(pkg-config --modversion skarnel): $(pkg-config --cflags --libs skarnel)"

mkdir "$scratch/work"
export SKARNEL_KEY_FILE=$root/examples/host/sample.key
"$scratch/host/skarnel_host" "$scratch/work"
"$scratch/host/skarnel_direct"
