#!/usr/bin/env bash
# Fails when a module of src/ reaches above itself: includes a header of a module higher in
# the order, or takes the object's state, which only the component turns outcomes into.
# The order, lowest first, is the one CMakeLists.txt builds the modules in.
set -euo pipefail
cd "$(dirname "$0")/.."
order=(platform engine cipher keys compress text file component runtime)
failed=0
for ((i = 0; i < ${#order[@]} - 1; i++)); do
  module=${order[i]}
  higher=$(IFS='|'; echo "${order[*]:i+1}")
  if hits=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"($higher)/" "src/$module"); then
    printf '%s includes a module above it:\n%s\n' "$module" "$hits" >&2
    failed=1
  fi
  if [[ $module != component ]] && hits=$(grep -rnw "ObjectState" "src/$module"); then
    printf '%s takes the object'"'"'s state:\n%s\n' "$module" "$hits" >&2
    failed=1
  fi
done
if ((failed)); then exit 1; fi
echo "includes: every module builds only on those below it"
