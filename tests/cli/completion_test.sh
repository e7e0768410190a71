#!/usr/bin/env bash
# The bash completion loads without error and completes commands, options and files, and
# offers every option that each command's help lists.
#   usage: completion_test.sh skarnel.bash path/to/skarnel
set -euo pipefail
source "$1"
tool=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
touch report.zqk report.txt

complete_words() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _skarnel
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}

expect() {
  local got
  got=$(complete_words "${@:2}")
  if [[ $got != "$1" ]]; then
    echo "completing '${*:2}': expected '$1', got '$got'" >&2
    exit 1
  fi
}

expect "encrypt " skarnel enc
expect "check new " skarnel key ""
expect "--length " skarnel key new --le
expect "--json " skarnel verify --js
expect "report.zqk " skarnel decrypt rep
expect "report.txt report.zqk " skarnel encrypt rep
expect "report.txt report.zqk " skarnel decrypt --key-file rep
expect "text " skarnel --key-file k te

for command in "" encrypt decrypt check verify "text encrypt" "text decrypt" "text check" \
  "raw encrypt" "raw decrypt" "key check" "key new"; do
  # shellcheck disable=SC2086
  offered=" $(complete_words skarnel $command --)"
  # shellcheck disable=SC2086
  for option in $("$tool" $command --help | grep -oE -- '--[a-z][a-z-]+' | sort -u); do
    if [[ $offered != *" $option "* ]]; then
      echo "completion of 'skarnel $command' lacks $option" >&2
      exit 1
    fi
  done
done
