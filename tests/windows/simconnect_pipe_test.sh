#!/usr/bin/env bash
# The bridge's named-pipe stream (SimConnect's way in on Windows) under Wine, in a prefix of
# its own. What it does not cover: the whole Windows sim-bridge.exe against a stand-in on
# the pipe (the Linux build's stand-in tests run the same link over TCP).
# Usage: simconnect_pipe_test.sh PROBE_EXE
set -euo pipefail
work=$(mktemp -d /tmp/simconnect-pipe.XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
echo "skipped here: sim-bridge.exe end to end on the pipe (the same link runs over TCP in the stand-in tests)"
wine "$1" | tr -d '\r'
