#!/usr/bin/env bash
# Windows: cross-builds skarnel.dll (64- and 32-bit) and its tests with mingw-w64 into
# build-win64/ and build-win32/, then runs them under Wine, headless, in a prefix of their
# own inside build-win64/: registration and unregistration of both DLLs with the registry
# checked before and after, the VBScript host through the 64- and 32-bit cscript, the C++
# dispatch host against the bytes of the Linux build in build/, skarnel.exe against the Linux
# tool both ways, and the installer, silently installed, used and uninstalled. Installs what
# it lacks, and builds zxcvbn in from Debian's source (scripts/zxcvbn-source.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${SKARNEL_JOBS:-$(nproc)}
(( jobs > 4 )) && jobs=4

step() {
  printf '== %s (%ds)\n' "$1" "$SECONDS"
}

# The cross compilers, widl and the system IDL files, Wine for both bitnesses.
install_missing() {
  local wanted=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools libwine-dev
                wine wine64 wine32:i386 nsis)
  local missing=()
  for p in "${wanted[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  (( ${#missing[@]} == 0 )) && return
  if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

cross_build() {
  local dir=$1 arch=$2 tests=$3 cli=$4
  cmake --no-warn-unused-cli -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-$arch.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DSKARNEL_WERROR=ON -DSKARNEL_TESTS="$tests" -DSKARNEL_BENCH=OFF \
    -DSKARNEL_CLI="$cli" -DSKARNEL_EXAMPLES=OFF -DSKARNEL_DESKTOP=OFF -DSKARNEL_ZXCVBN=ON \
    -DSKARNEL_ZXCVBN_SOURCE="$root/build-zxcvbn" >/dev/null
  cmake --build "$dir" -j "$jobs" -- "${@:5}"
}

step "packages"
install_missing
step "zxcvbn"
bash scripts/zxcvbn-source.sh build-zxcvbn
step "cross-build 64-bit"
cross_build build-win64 x86_64 ON ON
step "cross-build 32-bit"
cross_build build-win32 i686 OFF OFF skarnel_com
step "the Linux tool"
if [[ ! -f build/CMakeCache.txt ]]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKARNEL_WERROR=ON >/dev/null
fi
cmake --build build -j "$jobs" --target skarnel >/dev/null
linux_tool=$root/build/cli/skarnel

# A prefix of the tests' own: no display, no debug channels, no downloads of the .NET or
# HTML engines, and a crash that ends the process with a backtrace instead of a dialog.
export WINEPREFIX=$root/build-win64/wine WINEARCH=win64 WINEDEBUG=-all DISPLAY=
export WINEDLLOVERRIDES="mscoree,mshtml="
wine64=/usr/lib/wine/wine64
wine32=/usr/lib/wine/wine
[[ -x $wine64 ]] || wine64=$(command -v wine64)
[[ -x $wine32 ]] || wine32=$(command -v wine)
trap 'wineserver -k 2>/dev/null || true' EXIT
step "Wine prefix"
# A server left by an earlier run would refuse the persistent one, which every Wine process
# from here on shares, the prefix's first boot included.
wineserver -k 2>/dev/null || true
wineserver -w
mkdir -p "$WINEPREFIX"
wineserver -p
[[ -f $WINEPREFIX/system.reg ]] || wineboot -i >/dev/null 2>&1 || true
for view in 64 32; do
  key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
  "$wine64" reg add "$key" /v Auto /d 1 /f "/reg:$view" >/dev/null
  "$wine64" reg add "$key" /v Debugger /d 'winedbg --auto %ld %ld' /f "/reg:$view" >/dev/null
done

win_path() {
  "$wine64" winepath -w "$1" 2>/dev/null
}
dll64=$(win_path "$root/build-win64/win/skarnel.dll")
dll32=$(win_path "$root/build-win32/win/skarnel.dll")
clsid_key='HKCR\CLSID\{2B09F679-367A-4E74-AF14-71501023F8A1}'
failures=0

fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# reg.exe of the 64- or 32-bit view: each as a process of that bitness sees the registry.
reg_in() {
  if [[ $1 == 64 ]]; then
    "$wine64" reg "${@:2}"
  else
    "$wine32" 'C:\windows\syswow64\reg.exe' "${@:2}"
  fi
}

# The registry value `name` (empty for the default) of `key` in the 64- or 32-bit view.
reg_value() {
  local key=$1 name=$2 view=$3 line
  local args=(/ve)
  [[ -n $name ]] && args=(/v "$name")
  line=$(reg_in "$view" query "$key" "${args[@]}" 2>/dev/null | grep REG_SZ) || return 1
  echo "${line#*REG_SZ    }" | tr -d '\r'
}

registered_keys() {
  local view=$1
  reg_in "$view" query "$clsid_key" >/dev/null 2>&1 && echo "class"
  reg_in "$view" query 'HKCR\Skarnel.clsDecryption' >/dev/null 2>&1 && echo "ProgID"
  reg_in "$view" query 'HKCR\TypeLib\{318EFFEA-ED3B-4A07-A493-55505F0D62E1}' >/dev/null 2>&1 &&
    echo "type library"
  reg_in "$view" query 'HKCR\Interface\{385FAB83-9C6B-40FB-A10D-C93610A9D98F}' >/dev/null 2>&1 &&
    echo "interface"
  true
}

check_registered() {
  local view=$1 dll=$2 bits=$3
  [[ $(reg_value "$clsid_key\\InprocServer32" "" "$view") == "$dll" ]] ||
    fail "$bits-bit InprocServer32"
  [[ $(reg_value "$clsid_key\\InprocServer32" ThreadingModel "$view") == Apartment ]] ||
    fail "$bits-bit ThreadingModel"
  [[ $(reg_value "$clsid_key\\ProgID" "" "$view") == Skarnel.clsDecryption ]] ||
    fail "$bits-bit ProgID of the class"
  [[ $(reg_value 'HKCR\Skarnel.clsDecryption\CLSID' "" "$view") == \
     "{2B09F679-367A-4E74-AF14-71501023F8A1}" ]] || fail "$bits-bit class of the ProgID"
  reg_value "HKCR\\TypeLib\\{318EFFEA-ED3B-4A07-A493-55505F0D62E1}\\1.0\\0\\win$bits" "" "$view" |
    grep -qF "$dll" || fail "$bits-bit type library"
  reg_value 'HKCR\Interface\{385FAB83-9C6B-40FB-A10D-C93610A9D98F}\TypeLib' "" "$view" >/dev/null ||
    fail "$bits-bit interface"
}

# Runs a unit test program under 64-bit Wine, its log build-win64/NAME.log, and shows
# GoogleTest's own summary lines, which scripts/test.sh counts.
run_suite() {
  local name=$1 suite=$2
  echo "$name:"
  if "$wine64" "$suite" --gtest_brief=1 >"$root/build-win64/$name.log" 2>&1; then
    grep -E '^\[  PASSED' "$root/build-win64/$name.log" | tr -d '\r'
  else
    tail -n 30 "$root/build-win64/$name.log" >&2
    fail "$name"
  fi
}

step "unit tests"
for suite in "$root"/build-win64/tests/*_tests.exe; do
  run_suite "$(basename "$suite" .exe)" "$suite"
done
# The cipher's suite once more on its portable loops, as CTest runs it on Linux (the run
# above uses the forms the timing chose).
SKARNEL_CIPHER=portable run_suite cipher_tests_portable "$root/build-win64/tests/cipher_tests.exe"

step "registration"
# What an earlier run that stopped half-way left registered goes first.
"$wine64" regsvr32 /u /s "$dll64" 2>/dev/null || true
"$wine32" 'C:\windows\syswow64\regsvr32.exe' /u /s "$dll32" 2>/dev/null || true
[[ -z $(registered_keys 64; registered_keys 32) ]] || fail "keys before registering"
"$wine64" regsvr32 /s "$dll64" || fail "regsvr32 of the 64-bit DLL"
"$wine32" 'C:\windows\syswow64\regsvr32.exe' /s "$dll32" || fail "regsvr32 of the 32-bit DLL"
check_registered 64 "$dll64" 64
check_registered 32 "$dll32" 32

# A script that fails to compile prints nothing and exits 0: only its closing line counts.
run_script() {
  local wine=$1 cscript=$2 label=$3 work last
  work=$root/build-win64/script-$label
  rm -rf "$work"
  mkdir -p "$work"
  last=$("$wine" "$cscript" //nologo "$(win_path "$root/tests/win/component_test.vbs")" \
         "$(win_path "$work")" | tr -d '\r' | tee "$work.log" | tail -n 1)
  grep '^FAILED' "$work.log" >&2 || true
  [[ $last =~ ^[1-9][0-9]*\ passed,\ 0\ failed$ ]] || fail "VBScript $label: ${last:-no result}"
  echo "VBScript $label: $last"
}
step "VBScript"
run_script "$wine64" 'C:\windows\system32\cscript.exe' 64-bit
run_script "$wine32" 'C:\windows\syswow64\cscript.exe' 32-bit

step "C++ dispatch host"
# Keys travel through the environment only; they are fixtures, not secrets.
export SKARNEL_KEY='Correct-Horse-7-Battery' SKARNEL_PCC='second string'
cross=$root/build-win64/cross
rm -rf "$cross"
mkdir -p "$cross"
head -c 20000 /dev/urandom >"$cross/bytes.bin"
"$linux_tool" raw encrypt <"$cross/bytes.bin" >"$cross/bytes.enc"
printf 'Grüße – € and ½, twice: Grüße' >"$cross/message.txt"
"$linux_tool" text encrypt <"$cross/message.txt" >"$cross/message.asc"
seq 1 5000 >"$cross/report.txt"
"$linux_tool" encrypt -q "$cross/report.txt"
last=$("$wine64" "$root/build-win64/win/tests/dispatch_client.exe" "$(win_path "$cross")" "$dll64" |
       tr -d '\r' | tee "$cross.log" | tail -n 1) || true
grep '^FAILED' "$cross.log" >&2 || true
[[ $last =~ ^[1-9][0-9]*\ passed,\ 0\ failed$ ]] || fail "C++ dispatch host: ${last:-no result}"
echo "C++ dispatch host: $last"
"$linux_tool" text decrypt -i "$cross/client_message.asc" | cmp -s - "$cross/message.txt" ||
  fail "the Linux tool on the dispatch host's message"
"$linux_tool" decrypt -q -o "$cross/linux_report.txt" "$cross/client_report.zqk" &&
  cmp -s "$cross/linux_report.txt" "$cross/report.txt" ||
  fail "the Linux tool on the dispatch host's file"

step "skarnel.exe"
# Files and messages made by either tool open with the other; a wrong key fails alike.
tool=$root/build-win64/tool
exe=$root/build-win64/cli/skarnel.exe
rm -rf "$tool"
mkdir -p "$tool/windows" "$tool/linux"
pushd "$tool" >/dev/null
for side in windows linux; do
  cp "$cross/report.txt" "$side/Grüße.txt"
  cp "$cross/message.txt" "$side/message.txt"
done
"$wine64" "$exe" encrypt -q windows/Grüße.txt || fail "skarnel.exe encrypt"
"$linux_tool" encrypt -q linux/Grüße.txt
"$wine64" "$exe" text encrypt -i windows/message.txt -o windows/message.asc ||
  fail "skarnel.exe text encrypt"
"$linux_tool" text encrypt -i linux/message.txt -o linux/message.asc
"$linux_tool" decrypt -q -o from-windows.txt windows/Grüße.zqk &&
  cmp -s from-windows.txt "$cross/report.txt" || fail "the Linux tool on skarnel.exe's file"
"$wine64" "$exe" decrypt -q -o from-linux.txt linux/Grüße.zqk &&
  cmp -s from-linux.txt "$cross/report.txt" || fail "skarnel.exe on the Linux tool's file"
"$linux_tool" text decrypt -i windows/message.asc | cmp -s - "$cross/message.txt" ||
  fail "the Linux tool on skarnel.exe's message"
"$wine64" "$exe" text decrypt -i linux/message.asc | cmp -s - "$cross/message.txt" ||
  fail "skarnel.exe on the Linux tool's message"
# The same estimator, built from the same source, judges keys alike on both systems (Wine
# reads the environment in the locale's encoding).
n=0
for key in password1 'Summer2024!' 'correct horse battery staple' 'Grüße aus Köln 1987' \
           'k7#Qm2$vX9@pL4&wR8*tN3^zB6!cH1%d'; do
  n=$((n + 1))
  [[ $(LC_ALL=C.UTF-8 SKARNEL_KEY=$key "$wine64" "$exe" key check --json | tr -d '\r') == \
     "$(SKARNEL_KEY=$key "$linux_tool" key check --json)" ]] || fail "skarnel.exe judging key $n"
done
cd linux
linux_status=0 exe_status=0
SKARNEL_KEY=wrong-key-42 "$linux_tool" decrypt -o x Grüße.zqk 2>../linux.err || linux_status=$?
SKARNEL_KEY=wrong-key-42 "$wine64" "$exe" decrypt -o x Grüße.zqk 2>../exe.err || exe_status=$?
[[ $exe_status == "$linux_status" && $exe_status != 0 ]] &&
  cmp -s ../linux.err ../exe.err || fail "skarnel.exe with a wrong key ($exe_status)"
popd >/dev/null
unset SKARNEL_KEY SKARNEL_PCC

step "unregistration"
"$wine64" regsvr32 /u /s "$dll64" || fail "regsvr32 /u of the 64-bit DLL"
"$wine32" 'C:\windows\syswow64\regsvr32.exe' /u /s "$dll32" || fail "regsvr32 /u of the 32-bit DLL"
left=$(registered_keys 64; registered_keys 32)
[[ -z $left ]] || fail "keys left after unregistering: $left"

step "installer"
version=$(sed -n 's/^project(skarnel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
setup=$root/build-win64/skarnel-$version-setup.exe
makensis -V2 -DVERSION="$version" -DDLL64="$root/build-win64/win/skarnel.dll" \
  -DDLL32="$root/build-win32/win/skarnel.dll" -DEXE="$exe" -DREADME="$root/README.md" \
  -DZXCVBN_LICENSE="$root/build-zxcvbn/LICENSE.txt" -DOUTFILE="$setup" \
  win/installer.nsi
installed=$WINEPREFIX/drive_c/Program\ Files/Skarnel
"$wine32" "$setup" /S || fail "silent install"
check_registered 64 'C:\Program Files\Skarnel\x64\skarnel.dll' 64
check_registered 32 'C:\Program Files\Skarnel\x86\skarnel.dll' 32
[[ -f $installed/README.md && -f $installed/zxcvbn-LICENSE.txt ]] || fail "README and licence installed"
system_path() {
  "$wine64" reg query 'HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment' \
    /v Path | tr -d '\r' | sed -n 's/.*REG_EXPAND_SZ    //p'
}
[[ $(system_path) == *'C:\Program Files\Skarnel\bin'* ]] || fail "skarnel.exe's folder on the PATH"
# A process started now finds the tool by the PATH alone.
[[ $("$wine64" cmd /c skarnel --version | tr -d '\r') == "$("$linux_tool" --version)" ]] ||
  fail "skarnel.exe through the PATH"
run_script "$wine64" 'C:\windows\system32\cscript.exe' installed-64-bit
run_script "$wine32" 'C:\windows\syswow64\cscript.exe' installed-32-bit
# The uninstaller runs from a copy of itself and returns at once: wait for its end.
"$wine32" 'C:\Program Files\Skarnel\uninstall.exe' /S || fail "silent uninstall"
for _ in $(seq 100); do
  [[ -e $installed ]] || break
  sleep 0.1
done
[[ ! -e $installed ]] || fail "files left after uninstalling"
[[ $(system_path) != *Skarnel* ]] || fail "skarnel.exe's folder left on the PATH"
left=$(registered_keys 64; registered_keys 32)
[[ -z $left ]] || fail "keys left after uninstalling: $left"
reg_in 64 query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Skarnel' \
  >/dev/null 2>&1 && fail "the uninstall entry left"

step "done"
if (( failures > 0 )); then
  echo "windows: $failures failed" >&2
  exit 1
fi
echo "windows: all passed"
