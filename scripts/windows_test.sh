#!/usr/bin/env bash
# The Windows build's tests: the suite cross-compiled into build-windows/ under Wine, with
# an X server of its own for Wine's display, then the end-to-end tests of the Linux build
# that run the Windows programs under Wine beside the Linux ones (label wine).
# Run by scripts/windows; other arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."

export WINEPREFIX=${WINEPREFIX:-$PWD/build-windows/wineprefix}
export WINEDEBUG=-all
# No Mono or Gecko installer dialogs: nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
[ -x "$wine" ] || wine=$(command -v wine)

display=
for n in $(seq 90 140); do
  if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then display=$n; break; fi
done
[ -n "$display" ] || { echo "no free X display number" >&2; exit 1; }
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=:$display
wineserver_bin=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
cleanup() {
  "$wineserver_bin" -k >/dev/null 2>&1 || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 100); do [ -e /tmp/.X11-unix/X$display ] && break; sleep 0.05; done

start=$SECONDS
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$wine" wineboot -i >/dev/null 2>&1 || true
fi
# One Wine server for the whole run instead of one per test.
"$wineserver_bin" -p
echo "Wine prefix ready in $((SECONDS - start)) s"

status=0
ctest --test-dir build-windows --output-on-failure -j "$(nproc)" "$@" || status=1

# The Linux build's side: the same state drawn by both builds, compared.
if [ -f build/CMakeCache.txt ]; then
  cmake --build build --target wine_e2e_test VantrelOstra PelionPFD
  COCKPIT_WINDOWS_BIN=$PWD/build-windows/bin ctest --test-dir build -L '^wine$' --output-on-failure || status=1
else
  echo "build/ is not configured (scripts/test makes it): the Linux-against-Windows frame tests did not run"
  status=1
fi
exit $status
