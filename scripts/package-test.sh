#!/usr/bin/env bash
# Builds the Debian packages from build/, installs them with dpkg, runs the installed skarnel
# on the samples, checks its manual page and completions, imports the Python module from
# /usr/bin/python3 and runs it against the tool, and removes the packages again. Run as root
# on a machine where removing the packages "skarnel" and "python3-skarnel" is harmless (CI).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SKARNEL_BUILD_DIR:-$root/build}
(cd "$build" && rm -f ./*.deb && cpack -G DEB >/dev/null 2>&1)
package=$(ls "$build"/skarnel_*.deb)
python_package=$(ls "$build"/python3-skarnel_*.deb 2>/dev/null || true)
dpkg -i "$package" $python_package
trap 'dpkg -r python3-skarnel skarnel >/dev/null 2>&1' EXIT

bash "$root/samples/demo.sh" /usr/bin/skarnel >/dev/null
/usr/bin/skarnel --version
man -w skarnel >/dev/null
for f in /usr/share/bash-completion/completions/skarnel /usr/share/zsh/vendor-completions/_skarnel \
  /usr/share/fish/vendor_completions.d/skarnel.fish /usr/lib/pkgconfig/skarnel.pc \
  /usr/lib/cmake/skarnel/skarnelConfig.cmake /usr/include/skarnel/skarnel.hpp; do
  [[ -f $f ]] || { echo "package-test.sh: $f not installed" >&2; exit 1; }
done
if [[ -n $python_package ]]; then
  if dpkg-deb -f "$package" Depends | grep -q python; then
    echo "package-test.sh: skarnel depends on Python" >&2
    exit 1
  fi
  (cd / && SKARNEL_KEY=package-test-key /usr/bin/python3 -c '
import os, subprocess, skarnel
message = skarnel.encrypt_text("packaged", os.environ["SKARNEL_KEY"])
out = subprocess.run(["/usr/bin/skarnel", "text", "decrypt"], input=message.encode(),
                     capture_output=True, check=True).stdout
assert out == b"packaged", out
print("python3-skarnel:", skarnel.__file__)')
fi
echo "package-test.sh: $(basename "$package") ${python_package:+and $(basename "$python_package") }install and run"
