#!/usr/bin/env bash
# Soak test of the command-line tool, outside CI: encrypts and decrypts a few thousand files
# of random sizes and contents with -j, and a few hundred text messages, checks every byte,
# and checks that memory does not grow with the amount of work: over files of one size (so
# that the peak does not hang on which large files happen to run at once), the peak RSS of a
# run over them three times over stays within 20 % (plus 8 MiB) of a run over them once. A
# file's content kept after its job would add 256 MiB there; the run's own list of jobs
# takes a few KiB a file.
#   scripts/soak.sh [FILES] [MESSAGES]     (defaults 3000 and 300)
# Builds the tool in build-soak (release); SKARNEL_SOAK_JOBS sets -j (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
files=${1:-3000}
messages=${2:-300}
jobs=${SKARNEL_SOAK_JOBS:-$(nproc)}

cmake -S . -B build-soak -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKARNEL_TESTS=OFF \
  -DSKARNEL_BENCH=OFF -DSKARNEL_EXAMPLES=OFF >/dev/null
cmake --build build-soak --target skarnel
tool=$PWD/build-soak/cli/skarnel

work=$(mktemp -d "${TMPDIR:-/tmp}/skarnel-soak.XXXXXX")
trap 'rm -rf "$work"' EXIT
head -c 48 /dev/urandom | base64 -w0 >"$work/key"
head -c 12 /dev/urandom | base64 -w0 >"$work/pcc"
keys=(--key-file "$work/key" --pcc-file "$work/pcc")

# A file of `size` bytes in one of four kinds: random bytes, text, one repeated byte, or
# random bytes from a small alphabet (what compresses somewhere between).
make_file() {
  local path=$1 size=$2 kind=$3
  case $kind in
    0) head -c "$size" /dev/urandom ;;
    1) base64 -w 76 /dev/urandom | head -c "$size" ;;
    2) head -c "$size" /dev/zero | tr '\0' "\\$(printf '%03o' $((RANDOM % 256)))" ;;
    3) head -c "$size" /dev/urandom | tr -dc 'abcdeABCDE0123 \n' ;;
  esac >"$path" || true  # the generators end on a closed pipe
  [[ -s $path ]] || printf 'x' >"$path"  # the tool refuses empty files
}

echo "making $files files"
mkdir -p "$work/set1"
for ((i = 0; i < files; i++)); do
  # Mostly small, some up to 256 KiB, a few up to 4 MiB.
  case $((RANDOM % 20)) in
    0) size=$((RANDOM * 128 + RANDOM % 128)) ;;
    1 | 2 | 3) size=$((RANDOM * 8)) ;;
    *) size=$((RANDOM % 4096 + 1)) ;;
  esac
  make_file "$work/set1/f$i.$((i % 7)).dat" "$size" $((RANDOM % 4))
done
mkdir -p "$work/even1"
for ((i = 0; i < 1000; i++)); do
  make_file "$work/even1/e$i.bin" 131072 $((i % 2))
done
cp -r "$work/even1" "$work/even2"
cp -r "$work/even1" "$work/even3"

# peak_rss_kb COMMAND...: runs the command, prints its peak resident set in KiB.
peak_rss_kb() {
  /usr/bin/time -f '%M' -o "$work/rss" "$@" >/dev/null
  cat "$work/rss"
}

# round NAME SETS...: encrypts the sets into enc-NAME and decrypts that into dec-NAME, then
# compares every file; prints the larger of the two peak RSS figures.
round() {
  local name=$1
  shift
  local sources=()
  for set in "$@"; do sources+=("$work/$set"); done
  local enc dec
  enc=$(peak_rss_kb "$tool" encrypt -q -r -j "$jobs" "${keys[@]}" -o "$work/enc-$name" \
    "${sources[@]}")
  dec=$(peak_rss_kb "$tool" decrypt -q -r -j "$jobs" "${keys[@]}" -o "$work/dec-$name" \
    "$work/enc-$name")
  for set in "$@"; do
    diff -r "$work/$set" "$work/dec-$name/enc-$name/$set" >/dev/null ||
      diff -r "$work/$set" "$work/dec-$name/$set" >/dev/null || {
      echo "FAIL: decrypted files differ from $set (round $name)" >&2
      exit 1
    }
  done
  rm -rf "$work/enc-$name" "$work/dec-$name"
  echo $((enc > dec ? enc : dec))
}

round all set1 >/dev/null
echo "files: $files round trips, every byte equal"
once=$(round once even1)
thrice=$(round thrice even1 even2 even3)
echo "peak RSS over 1000 files of 128 KiB: ${once} KiB once, ${thrice} KiB three times over"
if ((thrice > once * 12 / 10 + 8192)); then
  echo "FAIL: memory grows with the number of files" >&2
  exit 1
fi

echo "checking $messages text messages"
for ((i = 0; i < messages; i++)); do
  length=$((RANDOM % 3000 + 1))
  # Text without white space at either end (which encryption trims), in several lines.
  text="m$i $(base64 -w 61 /dev/urandom | head -c "$length" | sed 's|+| |g; s|/|é|g' || true) end"
  printf '%s' "$text" >"$work/message.txt"
  "$tool" text encrypt "${keys[@]}" -i "$work/message.txt" -o "$work/message.asc" --force
  "$tool" text decrypt "${keys[@]}" -i "$work/message.asc" -o "$work/message.out" --force
  cmp -s "$work/message.txt" "$work/message.out" || {
    echo "FAIL: message $i did not come back" >&2
    exit 1
  }
done
echo "messages: $messages round trips, every byte equal"
