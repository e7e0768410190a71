#!/usr/bin/env bash
# Makes docs/screenshot.png: the desktop program under a virtual X server, opened on two
# files, the key typed twice and Enter pressed, as a user would. Needs xvfb, xdotool, x11-utils and imagemagick (not
# part of the build's packages: installed here when missing).
set -euo pipefail
cd "$(dirname "$0")/.."
tools=(xvfb xdotool x11-utils imagemagick)
missing=()
for p in "${tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
[[ -x build/desktop/skarnel-desktop ]] || bash scripts/build.sh

display=:${SKARNEL_SCREENSHOT_DISPLAY:-97}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/skarnel-shot-XXXXXX")
Xvfb "$display" -screen 0 1024x800x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill "$app" "$xvfb" 2>/dev/null || true; rm -rf "$scratch"' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# Two files on the list: one to encrypt, one to decrypt.
cp samples/report.txt "$scratch/report.txt"
cp samples/message.txt "$scratch/notes.txt"
SKARNEL_KEY="$(cat samples/sample.key)" build/cli/skarnel encrypt "$scratch/notes.txt" >/dev/null
rm "$scratch/notes.txt"

XDG_RUNTIME_DIR=$scratch build/desktop/skarnel-desktop "$scratch/report.txt" \
  "$scratch/notes.zqk" >"$scratch/app.log" 2>&1 &
app=$!
window=$(xdotool search --sync --onlyvisible --name '^Skarnel' | head -n 1)
xdotool windowmove "$window" 0 0
xdotool windowfocus --sync "$window"
sleep 0.5
# The key field has the focus; the sample key is a demonstration key, not a secret.
xdotool type --delay 5 "$(cat samples/sample.key)"
xdotool key Tab Tab
xdotool type --delay 5 "$(cat samples/sample.key)"
# Enter runs the listed files.
xdotool key Return
sleep 1
mkdir -p docs
import -window "$window" "$scratch/shot.png"
convert "$scratch/shot.png" -strip -colors 64 PNG8:docs/screenshot.png
echo "wrote docs/screenshot.png ($(stat -c %s docs/screenshot.png) bytes)"
