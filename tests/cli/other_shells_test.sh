#!/usr/bin/env bash
# The zsh and fish completions parse, and fish completes a command and a subcommand.
#   usage: other_shells_test.sh _skarnel skarnel.fish
set -euo pipefail
zsh -n "$1"
fish -n "$2"
got=$(fish -c "source $2; complete -C 'skarnel enc'; complete -C 'skarnel key '" | cut -f1 | tr '\n' ' ')
if [[ $got != "encrypt check new " ]]; then
  echo "fish completed '$got'" >&2
  exit 1
fi
