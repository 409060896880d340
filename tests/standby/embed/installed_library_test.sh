#!/bin/sh
# Installs the library into a fresh prefix and builds the C test program against nothing
# but what landed there (header, archive, pkg-config file), then runs it; the shared
# object is loaded through Python's ctypes when Python is there.
set -eu
cmake=$1 build=$2 cc=$3 source=$4 example=$5
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

"$cmake" --install "$build" --prefix "$prefix" --component sdk >/dev/null
libdir=$(dirname "$(find "$prefix" -name vantrel_ostra.pc)")/..
test -f "$prefix/include/vantrel_ostra.h"
test -f "$libdir/libvantrel_ostra.a"
test -f "$libdir/libvantrel_ostra.so"

flags=$(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs --static vantrel_ostra)
# shellcheck disable=SC2086
"$cc" -std=c11 -Wall -Wextra -o "$prefix/host" "$source" $flags
"$prefix/host"
# The README's example host, built the README's way, runs half a second.
# shellcheck disable=SC2086
"$cc" "$example" -o "$prefix/example" $flags
(cd "$prefix" && ./example 0.5)

command -v python3 >/dev/null || exit 0
cd "$prefix"
python3 - "$libdir/libvantrel_ostra.so" <<'PY'
import ctypes, sys
lib = ctypes.CDLL(sys.argv[1])
lib.ostra_parse_arduino.restype = ctypes.c_char_p
assert lib.ostra_parse_arduino(b"#ENCR\r\n") == b"encoderright"
assert lib.ostra_parse_arduino(b"#PWR0") is None
app = ctypes.c_void_p()
assert lib.ostra_create(1, 1, 0, None, 0, ctypes.byref(app)) == 0
assert lib.ostra_set_config_dir(app, b".") == 0
assert lib.ostra_backlight_pwm(app) == 255
assert lib.ostra_init_display(app) == 0
assert lib.ostra_tick(app) == 1
lib.ostra_destroy(app)
PY
