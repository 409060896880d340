#!/usr/bin/env bash
# The Windows downloads as a user meets them: packs the zip and the installer, checks the
# licence notices in both, then under Wine, in a fresh prefix whose user name has accents
# and a space (a profile path such as C:\users\Zoë Ünal): a silent install, the
# programs started from where it put them, the Start-menu shortcuts and the uninstall
# entry, a silent uninstall that keeps the user's settings, a second install into a
# folder given with /D=, and an uninstall with /REMOVESETTINGS that takes them too. The
# zip's shortcuts are run from a folder with spaces and accents, with a probe in place of
# each program that writes down the command line it was started with.
# Usage: installer_test.sh PACKAGE-SCRIPT ARGS-PROBE
set -euo pipefail
package=$1 probe=$2
work=$(mktemp -d)
wine=$(command -v wine64 || command -v wine || true)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
[ -n "$wine" ] && command -v makensis >/dev/null || { echo "needs wine and makensis"; exit 77; }
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  "$wineserver" -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

out=$(bash "$package" "$work/out")
setup=$(grep -- '-setup\.exe$' <<<"$out") || fail "no installer among: $out"
zip=$(tail -1 <<<"$out")
version=$(sed -n 's/.*cockpit-instruments-\(.*\)-win64\.zip$/\1/p' <<<"$zip")

# check_notices FILE: every licence the notices point to is written out in them.
check_notices() {
  local f=$1 name
  [ -s "$f" ] || fail "$f missing"
  ! grep -n '/usr/share/common-licenses' "$f" || fail "$f still points to Debian's licence folder"
  while IFS= read -r name; do
    grep -qF "Licence text: $name" "$f" || fail "$f points to the licence text \"$name\" but does not hold it"
  done < <(grep -o 'the licence text "[^"]*"' "$f" | sed 's/.*"\(.*\)"/\1/' | sort -u)
  for name in GPL-2 LGPL-2.1 Apache-2.0; do
    grep -qF "Licence text: $name" "$f" || fail "$f lacks the text of $name"
  done
  for name in SDL2 cairo pixman FreeType HarfBuzz libpng curl zlib CLI11; do
    grep -q "^  $name" "$f" || fail "$f does not name $name"
  done
}

unzip -q "$zip" -d "$work/zip"
top=$work/zip/cockpit-instruments-$version-win64
check_notices "$top/THIRD-PARTY-NOTICES.txt"
grep -q "MIT License" "$top/LICENSE.txt" || fail "no MIT licence in the zip"
for f in "PelionPFD (window).cmd" "Standby instrument.cmd" "Demo flight on both.cmd"; do
  [ -f "$top/$f" ] || fail "$f missing from the zip"
done
# An icon and the project's version in every program and the DLL (windres reads them back).
IFS=. read -r major minor patch <<<"$version"
for f in PelionPFD.exe VantrelOstra.exe sim-bridge.exe ostra-serial-host.exe vantrel_ostra.dll; do
  rc=$(x86_64-w64-mingw32-windres -i "$top/$f" -O rc 2>&1) || fail "windres cannot read $f: $rc"
  grep -q 'RT_GROUP_ICON' <<<"$rc" || fail "$f has no icon"
  grep -q "FILEVERSION $major, $minor, $patch, 0" <<<"$rc" || fail "$f has no version $version"
  grep -q "\"FileVersion\", \"$version\"" <<<"$rc" || fail "$f names no file version $version"
done

# Wine names the profile after $USER, on every start: the whole run is that user's.
user="Zoë Ünal"
export USER=$user LOGNAME=$user
"$wine" wineboot -i >/dev/null 2>&1 || true
"$wineserver" -w
profile=$WINEPREFIX/drive_c/users/$user
[ -d "$profile" ] || fail "the prefix has no profile for $user"
appdata=$profile/AppData/Roaming
localappdata=$profile/AppData/Local
menu="$appdata/Microsoft/Windows/Start Menu/Programs/Cockpit instruments"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\CockpitInstruments'

# run_silent EXE ARGS...: an installer or uninstaller, waited for to the end (an
# uninstaller hands over to a copy of itself in %TEMP% and returns at once).
run_silent() {
  "$wine" "$@" </dev/null >/dev/null 2>&1 || true
  "$wineserver" -w
}

# check_installed DIR: the programs there start and say their version; shortcuts and
# the uninstall entry are there.
check_installed() {
  local dir=$1 exe
  for exe in PelionPFD VantrelOstra sim-bridge ostra-serial-host; do
    [ -f "$dir/bin/$exe.exe" ] || fail "$exe.exe not installed in $dir"
    "$wine" "$dir/bin/$exe.exe" --version </dev/null 2>&1 | tr -d '\r' | grep -qx "$exe $version" ||
      fail "$dir/bin/$exe.exe --version does not print \"$exe $version\""
  done
  [ -f "$dir/share/cockpit-instruments/flightgear/Protocol/sim-bridge.xml" ] || fail "no FlightGear protocol in $dir"
  cmp -s "$dir/THIRD-PARTY-NOTICES.txt" "$top/THIRD-PARTY-NOTICES.txt" || fail "the installer's notices differ from the zip's"
  for lnk in "PelionPFD (window)" "Standby instrument" "Demo flight on both"; do
    [ -f "$menu/$lnk.lnk" ] || fail "no Start-menu shortcut \"$lnk\""
  done
  "$wine" reg query "$key" /v DisplayVersion 2>/dev/null | tr -d '\r' | grep -q "$version" ||
    fail "no uninstall entry for $version"
}

# check_removed DIR: nothing of the installer's is left.
check_removed() {
  local dir=$1
  [ ! -e "$dir/bin" ] && [ ! -e "$dir/uninstall.exe" ] || fail "programs left in $dir"
  [ ! -e "$menu" ] || fail "Start-menu folder left"
  ! "$wine" reg query "$key" >/dev/null 2>&1 || fail "uninstall entry left"
}

# What the programs write as the user flies: settings in %APPDATA%, nav data in
# %LOCALAPPDATA%.
make_settings() {
  mkdir -p "$appdata/VantrelOstra" "$appdata/PelionPFD" "$localappdata/PelionPFD/navdata"
  echo '{}' >"$appdata/VantrelOstra/VantrelOstra_A.json"
  echo '{}' >"$appdata/PelionPFD/PelionPFD.json"
  echo 'id' >"$localappdata/PelionPFD/navdata/airports.csv"
}

# The shortcuts: each program started from the shortcut's own folder with its options.
shortcuts="$WINEPREFIX/drive_c/Dossier été/deux mots"
mkdir -p "$shortcuts" "$work/args"
cp "$top"/*.cmd "$shortcuts/"
for exe in PelionPFD VantrelOstra sim-bridge; do cp "$probe" "$shortcuts/$exe.exe"; done
export ARGS_PROBE_DIR
ARGS_PROBE_DIR=$("$wine" winepath -w "$work/args" 2>/dev/null | tr -d '\r')
# expect_started SHORTCUT PROGRAM ARGS...: the shortcut started PROGRAM from its folder with ARGS.
expect_started() {
  local cmd=$1 exe=$2 line
  shift 2
  line=$(cat "$work/args/$exe.exe.txt" 2>/dev/null) || fail "\"$cmd\" did not start $exe.exe"
  [[ $line == *"Dossier été\\deux mots\\$exe.exe"* && $line == *"$exe.exe\" $*" ]] ||
    fail "\"$cmd\" started $exe.exe as: $line (wanted options: $*)"
}
# run_cmd SHORTCUT: opened as Explorer opens it on a double-click (ShellExecute).
run_cmd() {
  rm -f "$work/args"/*
  "$wine" start /wait /unix "$shortcuts/$1" </dev/null >/dev/null 2>&1 || true
  "$wineserver" -w
}
run_cmd "PelionPFD (window).cmd"
expect_started "PelionPFD (window).cmd" PelionPFD --windowed
run_cmd "Standby instrument.cmd"
expect_started "Standby instrument.cmd" VantrelOstra --windowed
run_cmd "Demo flight on both.cmd"
expect_started "Demo flight on both.cmd" PelionPFD --windowed
expect_started "Demo flight on both.cmd" VantrelOstra --windowed
expect_started "Demo flight on both.cmd" sim-bridge --sim demo

# 1. The default place, in the user's own profile.
run_silent "$setup" /S
default="$localappdata/Programs/Cockpit instruments"
check_installed "$default"
make_settings
run_silent "$default/uninstall.exe" /S
check_removed "$default"
[ ! -e "$default" ] || fail "$default left behind"
[ -f "$appdata/VantrelOstra/VantrelOstra_A.json" ] && [ -f "$appdata/PelionPFD/PelionPFD.json" ] &&
  [ -f "$localappdata/PelionPFD/navdata/airports.csv" ] || fail "an uninstall not asked to took the settings"

# 2. A folder of the user's choosing that holds a file of theirs: the file and the folder
# stay, the settings go when asked.
chosen="$WINEPREFIX/drive_c/Programmes été/Cockpit à bord"
mkdir -p "$chosen"
echo mine >"$chosen/notes.txt"
# As typed at a prompt: NSIS takes /D= only unquoted, so the words go as they are.
run_silent "$setup" /S /D=C:\\Programmes été\\Cockpit à bord
check_installed "$chosen"
run_silent "$chosen/uninstall.exe" /S /REMOVESETTINGS
check_removed "$chosen"
[ -f "$chosen/notes.txt" ] || fail "the uninstaller removed a file it did not install"
[ ! -e "$appdata/VantrelOstra" ] && [ ! -e "$appdata/PelionPFD" ] && [ ! -e "$localappdata/PelionPFD" ] ||
  fail "/REMOVESETTINGS left settings behind"
echo "installer: installed, started, uninstalled as $user"
