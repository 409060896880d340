#!/usr/bin/env bash
# Writes the Windows download, cockpit-instruments-<version>-win64.zip, from the Windows
# build in build-windows/ (scripts/windows makes it):
#
#   scripts/package_windows.sh [OUT-DIR]     (default: build-windows)
#
# Every program is linked statically against its libraries and the compiler's runtime, so
# the zip holds no DLL but the embedding library's own; the check in the suite
# (tests/wine/dll_imports_test.sh) proves it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-windows
out=${1:-$build}
mkdir -p "$out"
out=$(cd "$out" && pwd)

version=$(sed -n 's/^project([A-Za-z]* VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt | head -1)
[ -n "$version" ] || version=$(git describe --tags --always 2>/dev/null || echo 0.0.0)
name=cockpit-instruments-$version-win64

for f in VantrelOstra.exe PelionPFD.exe sim-bridge.exe ostra-serial-host.exe vantrel_ostra.dll; do
  [ -f "$build/bin/$f" ] || { echo "missing $build/bin/$f: run scripts/windows first" >&2; exit 1; }
done

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
dir=$stage/$name
mkdir -p "$dir/fonts" "$dir/sdk/include" "$dir/sdk/lib" "$dir/flightgear/Protocol" "$dir/licenses"

for f in VantrelOstra.exe PelionPFD.exe sim-bridge.exe ostra-serial-host.exe vantrel_ostra.dll; do
  x86_64-w64-mingw32-strip -o "$dir/$f" "$build/bin/$f"
done
cp "$build/lib/libvantrel_ostra.dll.a" "$build/lib/vantrel_ostra.def" "$dir/sdk/lib/"
cp standby/embed/vantrel_ostra.h "$dir/sdk/include/"
cp "$build"/bin/fonts/*.ttf "$dir/fonts/"
cp tools/sim_bridge/flightgear/sim-bridge.xml "$dir/flightgear/Protocol/"

# Licence notices of everything inside the programs.
notice() {  # notice NAME FILE...: the first file that exists
  local n=$1 f
  shift
  for f in "$@"; do
    if [ -f "$f" ]; then cp "$f" "$dir/licenses/$n.txt"; return 0; fi
  done
  echo "no licence notice for $n" >&2
  return 1
}
src=$build/deps-work/src
notice SDL2 "$src/libsdl2/debian/copyright" "$src/libsdl2/LICENSE.txt"
notice SDL2_ttf "$src/libsdl2-ttf/debian/copyright" "$src/libsdl2-ttf/LICENSE.txt"
notice SDL2_image "$src/libsdl2-image/debian/copyright" "$src/libsdl2-image/LICENSE.txt"
notice cairo "$src/cairo/debian/copyright" "$src/cairo/COPYING"
notice pixman "$src/pixman/debian/copyright" "$src/pixman/COPYING"
notice freetype "$src/freetype/debian/copyright" "$src/freetype/docs/FTL.TXT"
notice harfbuzz "$src/harfbuzz/debian/copyright" "$src/harfbuzz/COPYING"
notice libpng "$src/libpng1.6/debian/copyright" "$src/libpng1.6/LICENSE"
notice curl "$src/curl/debian/copyright" "$src/curl/COPYING"
notice zlib /usr/share/doc/libz-mingw-w64-dev/copyright /usr/share/doc/libz-mingw-w64/copyright
notice mingw-w64-runtime /usr/share/doc/mingw-w64-x86-64-dev/copyright /usr/share/doc/mingw-w64-common/copyright
notice gcc-runtime /usr/share/doc/gcc-mingw-w64-base/copyright
notice nlohmann-json /usr/share/doc/nlohmann-json3-dev/copyright
notice CLI11 /usr/share/doc/libcli11-dev/copyright
notice liberation-fonts /usr/share/doc/fonts-liberation2/copyright
cp "$dir/licenses/liberation-fonts.txt" "$dir/fonts/LICENSE.txt"

sed "s/@VERSION@/$version/" scripts/README-windows.txt | sed 's/$/\r/' > "$dir/README-windows.txt"

rm -f "$out/$name.zip"
(cd "$stage" && zip -qr -X "$out/$name.zip" "$name")
echo "$out/$name.zip"
