#!/usr/bin/env bash
# The manual page formats without a warning and names every command and option of the tool.
#   usage: man_page_test.sh skarnel.1 path/to/skarnel
set -euo pipefail
page=$1
tool=$2
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
if [[ -n $warnings ]]; then
  echo "man page warnings:" >&2
  echo "$warnings" >&2
  exit 1
fi
text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null)
missing=0
for command in "" encrypt decrypt check verify "text encrypt" "text decrypt" "text check" \
  "raw encrypt" "raw decrypt" "key check" "key new"; do
  # shellcheck disable=SC2086
  for option in $("$tool" $command --help | grep -oE -- '--[a-z][a-z-]+' | sort -u); do
    if ! grep -qF -- "$option" <<<"$text"; then
      echo "man page lacks $option (of skarnel $command)" >&2
      missing=1
    fi
  done
done
exit $missing
