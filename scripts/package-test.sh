#!/usr/bin/env bash
# Builds the Debian packages from build/, checks them with lintian, and installs them into
# a scratch root with a dpkg database of its own, so that the packages installed on this
# machine stay as they are. There it runs the installed tool on the samples, reads its
# manual page, builds and runs the example hosts against the development package, and
# imports the Python module with /usr/bin/python3 and runs it against the installed tool.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SKARNEL_BUILD_DIR:-$root/build}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/skarnel-package-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "package-test.sh: $*" >&2
  exit 1
}

# run LOG COMMAND...: runs quietly, and shows what it said when it fails.
run() {
  local log=$scratch/$1.log
  shift
  "$@" >"$log" 2>&1 || { cat "$log" >&2; fail "$1 failed"; }
}

run cpack bash -c "cd '$build' && rm -f ./*.deb && cpack -G DEB"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
packages=("$build"/*.deb)
names=()
for deb in "${packages[@]}"; do
  names+=("$(dpkg-deb -f "$deb" Package)")
done
echo "package-test.sh: ${names[*]}"

# Errors fail; warnings are Debian's advice and are not shown.
run lintian lintian --fail-on error --display-level '>=error' "${packages[@]}"

# The tool's package needs no Qt and recommends bash-completion.
tool=$build/skarnel_${version}_amd64.deb
[[ -f $tool ]] || fail "no package skarnel $version"
if dpkg-deb -f "$tool" Depends | grep -qi qt; then fail "skarnel depends on Qt"; fi
dpkg-deb -f "$tool" Recommends | grep -qw bash-completion ||
  fail "skarnel does not recommend bash-completion"

# Unpacked side by side, the packages must not share a file. Their dependencies are the
# system's libraries, taken as installed.
target=$scratch/root
mkdir -p "$target/var/lib/dpkg/info" "$target/var/lib/dpkg/updates"
touch "$target/var/lib/dpkg/status" "$target/var/lib/dpkg/available"
dpkg --root="$target" --force-depends --unpack "${packages[@]}" >/dev/null
for name in "${names[@]}"; do
  doc=$target/usr/share/doc/$name
  [[ -f $doc/copyright ]] || fail "$name has no copyright file"
  head -1 < <(zcat "$doc/changelog.gz") | grep -qF "($version)" ||
    fail "$name's changelog does not start with $version"
done

usr=$target/usr
run demo bash "$root/samples/demo.sh" "$usr/bin/skarnel"
"$usr/bin/skarnel" --version
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$usr/share/man/man1/skarnel.1.gz" 2>&1 \
  >/dev/null)
[[ -z $warnings ]] || fail "the manual page warns: $warnings"
for f in share/bash-completion/completions/skarnel share/zsh/vendor-completions/_skarnel \
  share/fish/vendor_completions.d/skarnel.fish lib/libskarnel.so.1 include/skarnel/skarnel.hpp; do
  [[ -e $usr/$f ]] || fail "/usr/$f not installed"
done
if [[ " ${names[*]} " == *" skarnel-desktop "* ]]; then
  for f in bin/skarnel-desktop share/applications/skarnel-desktop.desktop \
    share/mime/packages/skarnel-desktop.xml share/icons/hicolor/scalable/apps/skarnel-desktop.svg; do
    [[ -e $usr/$f ]] || fail "/usr/$f not installed"
  done
fi
if [[ " ${names[*]} " == *" python3-skarnel "* ]]; then
  if dpkg-deb -f "$tool" Depends | grep -qi python; then fail "skarnel depends on Python"; fi
  site=$usr/lib/python3/dist-packages
  [[ -f $site/skarnel/__init__.py ]] || fail "skarnel is not in /usr/lib/python3/dist-packages"
  (cd / && PYTHONPATH=$site SKARNEL_KEY=package-test-key run python /usr/bin/python3 -c '
import os, subprocess, sys, skarnel
assert skarnel.__file__.startswith(sys.argv[1]), skarnel.__file__
message = skarnel.encrypt_text("packaged", os.environ["SKARNEL_KEY"])
out = subprocess.run([sys.argv[2], "text", "decrypt"], input=message.encode(),
                     capture_output=True, check=True).stdout
assert out == b"packaged", out' "$site" "$usr/bin/skarnel")
fi
bash "$root/examples/run.sh" --installed "$usr"
echo "package-test.sh: the packages install and run"
