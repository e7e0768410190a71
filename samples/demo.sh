#!/usr/bin/env bash
# Encrypts a sample file and a sample text message with the sample key, checks both,
# decrypts them and shows that they match the originals. Builds nothing: pass the built
# skarnel binary (default build/cli/skarnel).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
skarnel="$(realpath "${1:-build/cli/skarnel}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

step() { printf '\n== %s\n' "$*"; }

step "copy the samples to $work"
cp "$here/report.txt" "$here/message.txt" "$here/sample.key" "$work/"
cd "$work"
mkdir original
cp report.txt message.txt original/

step "encrypt the file report.txt (key from sample.key)"
"$skarnel" encrypt --key-file sample.key --replace report.txt
ls -l report.zqk

step "encrypt the text message.txt into an armoured message"
"$skarnel" text encrypt --key-file sample.key -i message.txt -o message.asc
cat message.asc

step "check both"
"$skarnel" check report.zqk
printf 'message.asc: armour %s\n' "$("$skarnel" text check -i message.asc)"
"$skarnel" verify --key-file sample.key report.zqk

step "decrypt both"
"$skarnel" decrypt --key-file sample.key --replace report.zqk
"$skarnel" text decrypt --key-file sample.key -i message.asc -o message.out

step "compare with the originals"
cmp report.txt original/report.txt && echo "report.txt matches"
# The component trims a text message, so the final line end does not come back.
printf '%s' "$(cat original/message.txt)" | cmp - message.out && echo "message matches"
step "done"
