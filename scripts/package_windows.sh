#!/usr/bin/env bash
# Writes the Windows downloads from the Windows build in build-windows/ (scripts/windows
# makes it): cockpit-instruments-<version>-win64.zip, a folder that runs where it is
# unpacked, and cockpit-instruments-<version>-win64-setup.exe, a per-user installer made
# with makensis from packaging/windows/installer.nsi.
#
#   scripts/package_windows.sh [--zip-only] [OUT-DIR]     (default: build-windows)
#
# Prints the installer's path, then the zip's (last). Every program is linked statically
# against its libraries and the compiler's runtime, so neither holds a DLL but the
# embedding library's own; the check in the suite (tests/wine/dll_imports_test.sh) proves
# it. Both carry LICENSE.txt and THIRD-PARTY-NOTICES.txt, the libraries' notices with
# every licence text they name (scripts/third_party_notices.py).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-windows
installer=1
if [ "${1:-}" = --zip-only ]; then
  installer=0
  shift
fi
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
mkdir -p "$dir/fonts" "$dir/sdk/include" "$dir/sdk/lib" "$dir/flightgear/Protocol"

for f in VantrelOstra.exe PelionPFD.exe sim-bridge.exe ostra-serial-host.exe vantrel_ostra.dll; do
  x86_64-w64-mingw32-strip -o "$dir/$f" "$build/bin/$f"
done
cp "$build/lib/libvantrel_ostra.dll.a" "$build/lib/vantrel_ostra.def" "$dir/sdk/lib/"
cp standby/embed/vantrel_ostra.h "$dir/sdk/include/"
cp "$build"/bin/fonts/*.ttf "$dir/fonts/"
cp tools/sim_bridge/flightgear/sim-bridge.xml "$dir/flightgear/Protocol/"

# Text files as Notepad and cmd.exe expect them: CRLF line ends.
crlf() { sed 's/\r*$/\r/' "$1" > "$2"; }
for f in packaging/windows/shortcuts/*.cmd; do crlf "$f" "$dir/$(basename "$f")"; done
crlf LICENSE "$dir/LICENSE.txt"
sed "s/@VERSION@/$version/" scripts/README-windows.txt > "$stage/README"
crlf "$stage/README" "$dir/README-windows.txt"

# The licence notices of everything inside the programs: each library's Debian copyright
# file (the upstream one where the source package came without Debian's part).
notices=()
notice() {  # notice NAME FILE...: the first file that exists
  local n=$1 f
  shift
  for f in "$@"; do
    if [ -f "$f" ]; then notices+=("$n=$f"); return 0; fi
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
notice FreeType "$src/freetype/debian/copyright" "$src/freetype/docs/FTL.TXT"
notice HarfBuzz "$src/harfbuzz/debian/copyright" "$src/harfbuzz/COPYING"
notice libpng "$src/libpng1.6/debian/copyright" "$src/libpng1.6/LICENSE"
notice curl "$src/curl/debian/copyright" "$src/curl/COPYING"
notice zlib /usr/share/doc/libz-mingw-w64-dev/copyright /usr/share/doc/libz-mingw-w64/copyright
notice "mingw-w64 runtime" /usr/share/doc/mingw-w64-x86-64-dev/copyright /usr/share/doc/mingw-w64-common/copyright
notice "GCC runtime (libgcc, libstdc++, winpthreads)" /usr/share/doc/gcc-mingw-w64-base/copyright
notice "JSON for Modern C++ (nlohmann-json)" /usr/share/doc/nlohmann-json3-dev/copyright
notice CLI11 /usr/share/doc/libcli11-dev/copyright
notice "Liberation fonts" /usr/share/doc/fonts-liberation2/copyright
python3 scripts/third_party_notices.py --crlf "$dir/THIRD-PARTY-NOTICES.txt" \
  "Cockpit instruments $version for Windows: third-party notices" "${notices[@]}"

rm -f "$out/$name.zip"
(cd "$stage" && zip -qr -X "$out/$name.zip" "$name")

if [ "$installer" = 1 ]; then
  # The installed layout: programs, fonts and shortcuts in bin\, the FlightGear protocol
  # among the package's data in share\cockpit-instruments\ (which tells the programs they
  # are installed), the documents and the SDK at the top.
  inst=$stage/installed
  mkdir -p "$inst/bin" "$inst/share/cockpit-instruments"
  (cd "$dir" && mv ./*.exe ./*.dll ./*.cmd fonts "$inst/bin/" &&
    mv flightgear "$inst/share/cockpit-instruments/" && mv ./* "$inst/")
  # What to install and, in reverse, what the uninstaller removes: only these files.
  files=$stage/files.nsh unfiles=$stage/unfiles.nsh
  : > "$files"
  : > "$unfiles"
  while IFS= read -r d; do
    d=${d#.}  # "" or /bin, /sdk/lib ...
    printf 'SetOutPath "$INSTDIR%s"\n' "${d//\//\\}" >> "$files"
    find "$inst$d" -maxdepth 1 -type f | LC_ALL=C sort | while IFS= read -r f; do
      printf 'File "%s"\n' "$f" >> "$files"
      rel=${f#"$inst"/}
      printf 'Delete "$INSTDIR\\%s"\n' "${rel//\//\\}" >> "$unfiles"
    done
  done < <(cd "$inst" && find . -type d | LC_ALL=C sort)
  (cd "$inst" && find . -mindepth 1 -type d | LC_ALL=C sort -r) | while IFS= read -r d; do
    rel=${d#./}
    printf 'RMDir "$INSTDIR\\%s"\n' "${rel//\//\\}" >> "$unfiles"
  done
  setup=$out/$name-setup.exe
  rm -f "$setup"
  makensis -V2 -DVERSION="$version" -DSTAGE="$inst" -DICON="$root/packaging/windows/cockpit-instruments.ico" \
    -DFILES="$files" -DUNFILES="$unfiles" -DOUTFILE="$setup" packaging/windows/installer.nsi >&2
  echo "$setup"
fi
echo "$out/$name.zip"
