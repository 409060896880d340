#!/usr/bin/env bash
# The Win32 monitor layer under Wine, on an X server of its own: enumeration of Wine's
# display, EDIDs planted in Wine's registry (two real monitors, one cut short) and the
# placement of a framed window over the display.
# Usage: win32_test.sh WIN32_PROBE_EXE EDID_DIR
set -euo pipefail
probe=$1
edid_dir=$2
work=$(mktemp -d /tmp/win32-test.XXXXXX)
# No Mono or Gecko installers: they would wait for a click that never comes.
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
xpid=
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

for n in $(seq $((300 + $$ % 50)) 399); do
  [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] && continue
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xpid=$!
  for _ in $(seq 100); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.05; done
  if kill -0 "$xpid" 2>/dev/null && [ -e /tmp/.X11-unix/X$n ]; then export DISPLAY=":$n"; break; fi
  xpid=
done
[ -n "$xpid" ] || { echo "no X server could start"; exit 1; }

failures=0
expect() {   # LABEL ACTUAL WANTED
  if [ "$2" == "$3" ]; then echo "ok    $1"; else echo "FAIL  $1"; echo "  got:    $2"; echo "  wanted: $3"; failures=$((failures + 1)); fi
}

wineboot --init >/dev/null 2>&1
wineserver -w
# Wine writes its display devices afresh when its server starts: one server for the whole
# test keeps the planted EDIDs.
wineserver -p
run() { wine "$probe" "$@" | tr -d '\r'; }

before=$(run list)
IFS='|' read -r adapter hw_id instance _ <<<"$before"
expect "one output, monitor without EDID" "$(cut -d'|' -f1,2,6- <<<"$before")" \
  "\\\\.\\DISPLAY1|$hw_id||||||0,0,1024,768"
[ -n "$hw_id" ] && [ -n "$instance" ] || { echo "FAIL  no hardware ID or instance: $before"; exit 1; }

plant() {   # HEX_FILE [BYTES]
  local bytes
  bytes=$(tr -s ' \n' '\n\n' <"$1" | grep . | head -n "${2:-100000}" | paste -sd, -)
  printf 'REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Enum\\DISPLAY\\%s\\%s\\Device Parameters]\n"EDID"=hex:%s\n' \
    "$hw_id" "$instance" "$bytes" >"$work/edid.reg"
  wine regedit /S "$(winepath -w "$work/edid.reg")" >/dev/null 2>&1
}
fields() { run list | cut -d'|' -f1,6-; }

plant "$edid_dir/aoc-1619w.hex"
expect "128-byte EDID" "$(fields)" "$adapter|H2499XA007188|1619w|AOC|AOC|1619w|0,0,1024,768"
plant "$edid_dir/dell-e2219hn.hex"
expect "EDID with an extension block" "$(fields)" "$adapter|CX2TG8A50E6B|E2219HN|Dell|DEL|E2219HN|0,0,1024,768"
plant "$edid_dir/dell-e2219hn.hex" 127
expect "EDID shorter than a block" "$(fields)" "$adapter||||||0,0,1024,768"
expect "no such monitor key" "$(run edid "$hw_id" "no-such-instance")" "||||"

expect "placed without frame over the display" "$(run place 0 0 1024 768)" "frame=none visible=1 rect=0,0,1024,768"

[ "$failures" -eq 0 ]
