#!/usr/bin/env bash
# Installs what the build and tests need on Debian 12 (run as root); a no-op when all is there.
#   usage: install-deps.sh        everything the build, the tests and the packages need
#          install-deps.sh demo   only what the library and the tool need
set -euo pipefail
packages=(g++ cmake ninja-build libcli11-dev libzxcvbn-dev)
if [[ ${1:-} != demo ]]; then
  packages+=(pkg-config libgtest-dev libgmock-dev libbenchmark-dev clang-14 libclang-rt-14-dev
    clang-format-14 man-db dpkg-dev file lintian zsh fish qt6-base-dev python3-dev
    python3-pybind11 python3-mypy)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
