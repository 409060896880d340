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

# An X server of our own on a display number it picks itself (-displayfd), so two runs on
# one machine never race for the same number.
xdir=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$xdir/display" >/dev/null 2>&1 &
xvfb=$!
wineserver_bin=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
cleanup() {
  # Every test is over: end the prefix's server and anything a failed test left running.
  "$wineserver_bin" -k >/dev/null 2>&1 || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$xdir"
}
trap cleanup EXIT
for _ in $(seq 200); do [ -s "$xdir/display" ] && break; sleep 0.05; done
display=$(head -1 "$xdir/display" 2>/dev/null || true)
[ -n "$display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$display

start=$SECONDS
# What an interrupted earlier run left in this checkout's prefix (a server kept forever by -p
# would make the wait below endless).
"$wineserver_bin" -k >/dev/null 2>&1 || true
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$wine" wineboot -i >/dev/null 2>&1 || true
fi
# wineboot returns before the new prefix is complete: wait until its server has written the
# registry and ended, then keep one server for the whole run instead of one per test.
"$wineserver_bin" -w
"$wineserver_bin" -p
# Start the prefix's services (services.exe, the winedevice.exe hosts of the network and
# mount drivers) from here with no open output: started by a test instead they would keep
# that test's output pipe open, and ctest would wait for it until the test's timeout.
"$wine" cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
"$wine" "$PWD/build-windows/bin/platform_test.exe" --gtest_filter=Udp.LoopbackSendAndReceive </dev/null >/dev/null 2>&1 || true
echo "Wine prefix ready in $((SECONDS - start)) s"

status=0
ctest --test-dir build-windows --output-on-failure -j "$(nproc)" "$@" || status=1

# The Linux build's side: the same state drawn by both builds, compared.
# Only what these tests need is built when scripts/test has not made build/ yet.
source scripts/deps.sh
if [ ! -f build/CMakeCache.txt ]; then
  ensure_packages DEPS_DEMO DEPS_TEST
  configure build "${SUITE_FLAGS[@]}"
fi
cmake --build build --target wine_e2e_test VantrelOstra PelionPFD
WINE_E2E_PREFIX=$WINEPREFIX ctest --test-dir build -L '^wine$' --output-on-failure || status=1
exit $status
