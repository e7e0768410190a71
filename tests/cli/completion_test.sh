#!/usr/bin/env bash
# The bash completion loads without error and completes commands, options and files.
#   usage: completion_test.sh skarnel.bash
set -euo pipefail
source "$1"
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
