#!/usr/bin/env bash
# Fails when a C or C++ file differs from what clang-format makes of it.
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format)
mapfile -t files < <(git ls-files '*.cpp' '*.hpp' '*.c' '*.h' 2>/dev/null || find include src tests bench cli fuzz examples -name '*.[ch]pp')
"$format" --dry-run --Werror "${files[@]}"
echo "format: ${#files[@]} files clean"
