#!/usr/bin/env bash
# Builds the Debian package from build/, installs it with dpkg, runs the installed skarnel
# on the samples, checks its manual page and completions, and removes the package again.
# Run as root on a machine where removing the package "skarnel" is harmless (CI).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SKARNEL_BUILD_DIR:-$root/build}
(cd "$build" && rm -f skarnel_*.deb && cpack -G DEB >/dev/null)
package=$(ls "$build"/skarnel_*.deb)
dpkg -i "$package"
trap 'dpkg -r skarnel >/dev/null' EXIT

bash "$root/samples/demo.sh" /usr/bin/skarnel >/dev/null
/usr/bin/skarnel --version
man -w skarnel >/dev/null
for f in /usr/share/bash-completion/completions/skarnel /usr/share/zsh/vendor-completions/_skarnel \
  /usr/share/fish/vendor_completions.d/skarnel.fish /usr/lib/pkgconfig/skarnel.pc \
  /usr/lib/cmake/skarnel/skarnelConfig.cmake /usr/include/skarnel/skarnel.hpp; do
  [[ -f $f ]] || { echo "package-test.sh: $f not installed" >&2; exit 1; }
done
echo "package-test.sh: $(basename "$package") installs and runs"
