#!/usr/bin/env bash
# The instruments as Windows GUI programs under Wine: no console of their own, yet --help,
# --list-monitors and errors reach the prompt or pipe that started them; every printed
# --monitor hint pasted into cmd.exe arrives as one intact argument; a failure with no
# console at all is shown in a message box with the console's text.
# Runs in scripts/windows_test.sh's prefix and X server.
# Usage: console_test.sh OBJDUMP BIN_DIR
set -euo pipefail
objdump=$1
bin=$2
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
[ -x "$wine" ] || wine=$(command -v wine)
export WINEDEBUG=-all
work=$(mktemp -d /tmp/console-test.XXXXXX)
trap 'rm -rf "$work"' EXIT

failures=0
pass() { echo "ok    $1"; }
fail() {
  echo "FAIL  $1"
  shift
  printf '  | %s\n' "$@"
  failures=$((failures + 1))
}
has() {   # LABEL TEXT NEEDLE
  if [[ $2 == *"$3"* ]]; then pass "$1"; else fail "$1" "wanted: $3" "got:" "$2"; fi
}

win() { winepath -w "$1" 2>/dev/null; }
# A batch file run by cmd.exe, its lines as a user types them; the output through a pipe.
run_cmd() {   # LINES...
  printf '%s\r\n' "@echo off" "$@" >"$work/run.cmd"
  { timeout 120 "$wine" cmd /c "$(win "$work/run.cmd")" </dev/null 2>&1 || true; } | tr -d '\r'
}
probe=$(win "$bin/console_probe.exe")
ostra=$(win "$bin/VantrelOstra.exe")
pelion=$(win "$bin/PelionPFD.exe")

# Built for the GUI subsystem: the instruments; the bridge and serial host stay console programs.
for exe in VantrelOstra:GUI PelionPFD:GUI sim-bridge:CUI ostra-serial-host:CUI; do
  sub=$("$objdump" -p "$bin/${exe%%:*}.exe" | grep '^Subsystem')
  has "${exe%%:*} subsystem" "$sub" "Windows ${exe##*:}"
done

# Help and errors on the pipe cmd.exe was given, and cmd.exe sees the status.
out=$(run_cmd "\"$ostra\" --help" "echo status %ERRORLEVEL%")
has "VantrelOstra --help through cmd" "$out" "--list-monitors"
has "VantrelOstra --help status" "$out" "status 0"
out=$(run_cmd "\"$pelion\" --help" "echo status %ERRORLEVEL%")
has "PelionPFD --help through cmd" "$out" "--map-region"
out=$(run_cmd "\"$pelion\" --no-such-option" "echo status %ERRORLEVEL%")
has "PelionPFD error through cmd" "$out" "PelionPFD: error:"
has "PelionPFD error status" "$out" "status 2"

# Every hint of the monitor list, pasted after --monitor, is one argument holding the value
# the hint stands for.
list=$(run_cmd "\"$ostra\" --list-monitors")
has "--list-monitors through cmd" "$list" "--monitor "
lines=() want=""
while IFS= read -r hint; do
  lines+=("\"$probe\" echo --monitor $hint & echo next")
  value=${hint#\"}
  want+="[--monitor][${value%\"}]"$'\n'"next"$'\n'
done < <(grep -o -e '--monitor [^ ]*' <<<"$list" | sed -e 's/^--monitor //' -e 's/,$//')
[ ${#lines[@]} -ge 2 ] || fail "hints in the list" "$list"
got=$(run_cmd "${lines[@]}" | sed 's/ *$//')
if [ "$got" == "${want%$'\n'}" ]; then pass "every hint pasted into cmd arrives intact"; else
  fail "every hint pasted into cmd arrives intact" "list:" "$list" "wanted:" "$want" "got:" "$got"
fi

# A console (cmd.exe on a terminal): the GUI program started from a folder named with an
# accent attaches to it and prints there. Wine draws its console on the terminal cell by
# cell (escape codes, blanks as cursor moves, its own line breaks), so those are taken out.
mkdir -p "$work/Instrumenté"
cp "$bin/PelionPFD.exe" "$work/Instrumenté/"
tty_out=$(cd "$work/Instrumenté" && { timeout 120 script -qec "$wine cmd /c PelionPFD.exe --map-region bogus" /dev/null \
  </dev/null || true; } | sed $'s/\x1b\\[[0-9;?]*[a-zA-Z]//g' | tr -d '\r\n ')
has "error on the console" "$tty_out" "PelionPFD:error:--map-region"

# No console and no output (a double-click): the failure is shown in a message box.
for exe in "PelionPFD|$pelion|--map-region bogus|PelionPFD: error: --map-region \"bogus\"" \
           "VantrelOstra|$ostra|--port 0|VantrelOstra: error: --port"; do
  IFS='|' read -r title path args text <<<"$exe"
  # shellcheck disable=SC2086
  "$wine" "$bin/console_probe.exe" detached "$path" $args >"$work/detached.out" 2>&1 &
  started=$!
  shown=$("$wine" "$bin/console_probe.exe" box "$title" 2>&1 | tr -d '\r')
  wait "$started" || true
  has "$title message box" "$shown" "$text"
  has "$title status after the box" "$(tr -d '\r' <"$work/detached.out")" "status 2"
done

[ "$failures" -eq 0 ]
