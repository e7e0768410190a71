#!/usr/bin/env bash
# Fails when the shared library exports more than its interface: the C entry points
# (skarnel_*) and the public C++ names (skarnel:: outside the internal modules), besides
# the standard library's own template instances; or when it holds the tests' fault seam.
set -euo pipefail
library=${1:?usage: check-exports.sh libskarnel.so}
internal='skarnel::(platform|engine|cipher|keys|compress|text|file|component|runtime|detail)::'
foreign=$(nm -D --defined-only -C "$library" | cut -d' ' -f3- |
  grep -Ev '^(skarnel_[a-z0-9_]+$|(typeinfo( name)? for |vtable for )?skarnel::|([^ ]+ )?std::)' || true)
leaked=$(nm -D --defined-only -C "$library" | cut -d' ' -f3- | grep -E "$internal" || true)
if [[ -n "$foreign$leaked" ]]; then
  printf 'exported beyond the interface:\n%s\n%s\n' "$foreign" "$leaked" >&2
  exit 1
fi
seam=$(nm -C "$library" | grep -E 'skarnel::platform::(InjectFileFault|InjectFileAction|ClearFileFaults|TakeFault)' || true)
if [[ -n "$seam" ]]; then
  printf 'the fault seam is in the library:\n%s\n' "$seam" >&2
  exit 1
fi
echo "exports: $(nm -D --defined-only "$library" | wc -l) symbols, the interface only"
