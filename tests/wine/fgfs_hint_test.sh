#!/usr/bin/env bash
# sim-bridge.exe --sim flightgear, run from the zip unpacked into a folder with spaces, an
# apostrophe, an ampersand and an accent, beside a FlightGear installed where its installer
# puts it: the bridge must find fgfs.exe there, and its printed command, run by cmd.exe,
# must start it with every argument whole (a stand-in fgfs.exe prints what it got).
# Run by scripts/windows_test.sh, whose Wine prefix and display it uses.
# Usage: fgfs_hint_test.sh PACKAGE-SCRIPT ARGS-ECHO-EXE
set -euo pipefail
package=$1 echo_exe=$2
: "${WINEPREFIX:?run by scripts/windows_test.sh}"
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
[ -x "$wine" ] || wine=$(command -v wine)
work=$(mktemp -d)
c=$WINEPREFIX/drive_c
folder="Vols d'essai é & co"
fg="$c/Program Files/FlightGear 2024.1"
bridge_pid=
cleanup() {
  [ -n "$bridge_pid" ] && kill "$bridge_pid" 2>/dev/null || true
  rm -rf "$work" "$c/users/Public/$folder" "$fg"
}
trap cleanup EXIT

zip=$(bash "$package" "$work/out" | tail -1)
mkdir -p "$c/users/Public/$folder" "$fg/bin"
unzip -q "$zip" -d "$work/unzipped"
cp -r "$work"/unzipped/*/. "$c/users/Public/$folder/"
cp "$echo_exe" "$fg/bin/fgfs.exe"

port=$((20000 + $$ % 20000))
"$wine" "C:\\users\\Public\\$folder\\sim-bridge.exe" --sim flightgear --fg-port "$port" \
  --fg-input-port $((port + 1)) </dev/null >"$work/bridge.out" 2>&1 &
bridge_pid=$!
for _ in $(seq 600); do grep -q 'Additional Settings' "$work/bridge.out" && break; sleep 0.1; done
sleep 0.5
kill "$bridge_pid" 2>/dev/null || true
wait "$bridge_pid" 2>/dev/null || true
bridge_pid=
tr -d '\r' <"$work/bridge.out" >"$work/bridge.txt"
command=$(grep -m1 '&& fgfs.exe ' "$work/bridge.txt" || true)
[ -n "$command" ] || { echo "no fgfs.exe command printed:"; cat "$work/bridge.txt"; exit 1; }
echo "printed: $command"

failures=0
expect_line() {   # FILE LINE
  if grep -qxF -- "$2" "$1"; then echo "ok    $2"; else echo "FAIL  missing: $2"; failures=$((failures + 1)); fi
}
data="--data=C:\\users\\Public\\$folder\\flightgear"
generic_out="--generic=socket,out,30,127.0.0.1,$port,udp,sim-bridge"
generic_in="--generic=socket,in,10,127.0.0.1,$((port + 1)),udp,sim-bridge"

# Pasted as a line of a cmd.exe script, which cmd.exe reads in the console's code page
# (437 in a fresh prefix), as it reads what is typed or pasted at its prompt.
printf '@%s\r\n' "$command" | iconv -f UTF-8 -t CP437 >"$work/paste.cmd"
"$wine" cmd /c "$(winepath -w "$work/paste.cmd" 2>/dev/null)" </dev/null 2>&1 | tr -d '\r' >"$work/fgfs.txt" || true
echo "fgfs.exe got:"; sed 's/^/  /' "$work/fgfs.txt"
expect_line "$work/fgfs.txt" "C:\\Program Files\\FlightGear 2024.1\\bin"
for a in "$data" "$generic_out" "$generic_in" --disable-terrasync --airport=KSFO --nav1=115.80; do
  expect_line "$work/fgfs.txt" "$a"
done

# The launcher's lines: the protocol folder quoted as its box reads values.
expect_line "$work/bridge.txt" "--data=\"C:\\users\\Public\\$folder\\flightgear\""
expect_line "$work/bridge.txt" "$generic_out"
[ "$failures" -eq 0 ]
