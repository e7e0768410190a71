#!/usr/bin/env bash
# zxcvbn for builds that have no libzxcvbn-dev of their own (the Windows cross builds, the web
# module): fetches Debian's source package of it (zxcvbn-c, the version of the installed
# libzxcvbn-dev where there is one) into DIR, checked against the signed source index, and
# generates its word dictionary with the host's compiler. A build then compiles DIR's zxcvbn.c
# itself (-DSKARNEL_ZXCVBN_SOURCE=DIR), so its estimates are those of the Linux build.
#
#   scripts/zxcvbn-source.sh DIR    (does nothing when DIR is already complete)
set -euo pipefail
dir=$(realpath -m "$1")
[[ -f $dir/zxcvbn.c && -f $dir/dict-src.h ]] && exit 0
apt=$dir/apt
rm -rf "$apt"
mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"

# The source index of the system's own Debian mirror and release, in a list of its own: the
# system's package sources stay as they are.
mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.sources 2>/dev/null |
  sed -n 's/^URIs: *\([^ ]*\).*/\1/p; s/^deb \(\[[^]]*\] \)\?\([^ ]*\) .*/\2/p' |
  grep -v security | head -n 1 || true)
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
echo "deb-src ${mirror:-http://deb.debian.org/debian} $suite main" >"$apt/sources.list"
options=(-qq -o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/nonexistent
         -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
apt-get "${options[@]}" update
package=zxcvbn-c
version=$(dpkg-query -W -f='${source:Version}' libzxcvbn-dev 2>/dev/null) && package+="=$version"

# The original source, and Debian's changes to it where the mirror has them.
cd "$apt"
debian_part=yes
while read -r uri file _ hash; do
  uri=${uri//\'/}
  if ! /usr/lib/apt/apt-helper -qq download-file "$uri" "$file" "$hash" >/dev/null 2>&1; then
    [[ $file == *.debian.tar.* ]] || { echo "zxcvbn: cannot fetch $file" >&2; exit 1; }
    debian_part=no
  fi
done < <(apt-get "${options[@]}" source --print-uris "$package")
if [[ $debian_part == yes ]]; then
  command -v dpkg-source >/dev/null ||
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends dpkg-dev
  dpkg-source -q -x ./*.dsc source >/dev/null
else
  mkdir source
  tar -xf ./*.orig.tar.* -C source --strip-components=1
fi

# The dictionary is C source built from the word lists the package's makefile names.
cd source
c++ -O2 -std=c++11 -o dictgen dict-generate.cpp
read -ra words < <(sed -n 's/^WORDS *= *//p' makefile)
./dictgen -o dict-src.h "${words[@]}"
mv zxcvbn.c zxcvbn.h dict-src.h LICENSE.txt "$dir/"
cd "$dir"
rm -rf "$apt"
changes="with Debian's changes"
[[ $debian_part == yes ]] || changes="the original part: the mirror lacks Debian's changes"
echo "zxcvbn: Debian's source $package, $changes, in $dir"
