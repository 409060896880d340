# The libraries of the Windows build, from Debian's own source packages, cross-compiled once
# into build-windows/deps with mingw-w64. Sourced by scripts/windows, not run.
#
# Each library is built as a static archive with only what the programs use, and gets a
# stamp file; a library whose stamp exists is not built again (delete the stamp, or all of
# build-windows/deps, to rebuild).

WIN_TRIPLE=x86_64-w64-mingw32
WIN_ROOT=${WIN_ROOT:-$PWD/build-windows}
DEPS_PREFIX=$WIN_ROOT/deps
DEPS_WORK=$WIN_ROOT/deps-work
WIN_TOOLCHAIN=$PWD/cmake/mingw-w64-x86_64.cmake
export WINDOWS_DEPS_PREFIX=$DEPS_PREFIX
JOBS=${JOBS:-$(nproc)}

# Debian source package names, in build order.
WIN_DEPS=(libpng1.6 freetype harfbuzz pixman cairo libsdl2 libsdl2-ttf libsdl2-image curl googletest)

# A deb-src entry of our own when apt has none, so `apt-get source` works on a fresh machine.
ensure_deb_src() {
  if grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    return 0
  fi
  local codename uri
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  # The archive Debian's own entry names (a machine behind a mirror keeps its mirror).
  uri=$(sed -n 's/^URIs:[[:space:]]*\([^[:space:]]*\).*/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null |
        grep -v security | head -1 || true)
  cat > /etc/apt/sources.list.d/cockpit-windows-src.sources <<EOF
Types: deb-src
URIs: ${uri:-http://deb.debian.org/debian}
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  apt-get update -qq
}

# fetch_source PACKAGE: unpacks Debian's source package into $DEPS_WORK/src/PACKAGE (Debian's
# patches applied; when the archive lacks the Debian part, the upstream tarball alone).
fetch_source() {
  local pkg=$1 dir=$DEPS_WORK/src/$1
  [ -d "$dir" ] && return 0
  local dl=$DEPS_WORK/download/$pkg
  mkdir -p "$dl"
  if ! ls "$dl"/*.dsc >/dev/null 2>&1; then
    (cd "$dl" && apt-get source --download-only -qq "$pkg" 2>&1 | grep -v '^W: Download is performed unsandboxed' || true)
  fi
  local dsc
  dsc=$(ls "$dl"/*.dsc 2>/dev/null | head -1)
  [ -n "$dsc" ] || { echo "apt-get source $pkg fetched nothing" >&2; return 1; }
  rm -rf "$dl/unpacked"
  if ! (cd "$dl" && dpkg-source --no-check -x "$dsc" unpacked >/dev/null 2>&1); then
    local orig
    orig=$(ls "$dl"/*.orig.tar.* | grep -v '\.asc$' | grep -vE 'orig-[a-z0-9]+\.tar' | head -1)
    [ -n "$orig" ] || { echo "no source tarball for $pkg" >&2; return 1; }
    echo "  $pkg: Debian's part is not in the archive; building the upstream tarball"
    rm -rf "$dl/unpacked"
    mkdir -p "$dl/unpacked"
    tar -xf "$orig" -C "$dl/unpacked" --strip-components=1
  fi
  mv "$dl/unpacked" "$dir"
}

# cmake_dep NAME SOURCE-DIR [CMAKE ARGS...]
cmake_dep() {
  local name=$1 src=$2
  shift 2
  cmake -S "$src" -B "$DEPS_WORK/build/$name" -G Ninja -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$WIN_TOOLCHAIN" -DWINDOWS_DEPS_PREFIX="$DEPS_PREFIX" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DCMAKE_INSTALL_PREFIX="$DEPS_PREFIX" -DCMAKE_PREFIX_PATH="$DEPS_PREFIX" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF "$@" >"$DEPS_WORK/log/$name.configure" 2>&1 \
    || { tail -30 "$DEPS_WORK/log/$name.configure"; return 1; }
  cmake --build "$DEPS_WORK/build/$name" -j "$JOBS" >"$DEPS_WORK/log/$name.build" 2>&1 \
    || { tail -30 "$DEPS_WORK/log/$name.build"; return 1; }
  cmake --install "$DEPS_WORK/build/$name" >"$DEPS_WORK/log/$name.install" 2>&1
}

meson_cross_file() {
  local f=$DEPS_WORK/meson-cross.ini
  cat > "$f" <<EOF
[binaries]
c = '$WIN_TRIPLE-gcc-posix'
cpp = '$WIN_TRIPLE-g++-posix'
ar = '$WIN_TRIPLE-ar'
strip = '$WIN_TRIPLE-strip'
windres = '$WIN_TRIPLE-windres'
pkgconfig = 'pkg-config'

[properties]
needs_exe_wrapper = true
pkg_config_libdir = '$DEPS_PREFIX/lib/pkgconfig'

[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
EOF
  echo "$f"
}

ZLIB_ARGS=(-DZLIB_LIBRARY=/usr/$WIN_TRIPLE/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/$WIN_TRIPLE/include)

build_dep() {
  local pkg=$1 src=$DEPS_WORK/src/$1
  case $pkg in
    googletest)
      # Debian's libgtest-dev ships the sources in /usr/src/googletest.
      cmake_dep googletest /usr/src/googletest -DBUILD_GMOCK=OFF ;;
    libpng1.6)
      fetch_source "$pkg"
      cmake_dep libpng "$src" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
        -DPNG_EXECUTABLES=OFF "${ZLIB_ARGS[@]}" ;;
    freetype)
      fetch_source "$pkg"
      # zlib is Debian's: without it FreeType compiles its own copy in, whose exported
      # names clash with libz.a in the same link.
      cmake_dep freetype "$src" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON "${ZLIB_ARGS[@]}" ;;
    harfbuzz)
      # One translation unit (src/harfbuzz.cc), shaping with FreeType only.
      fetch_source "$pkg"
      cmake_dep harfbuzz "$src" -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF \
        -DHB_HAVE_GOBJECT=OFF -DHB_HAVE_INTROSPECTION=OFF -DHB_BUILD_UTILS=OFF \
        -DHB_BUILD_SUBSET=OFF -DHB_HAVE_UNISCRIBE=OFF -DHB_HAVE_GDI=OFF -DHB_HAVE_DIRECTWRITE=OFF ;;
    pixman)
      # Its build marks every function dllexport, the static archive too, and the DLL that
      # links it would export pixman alongside its own interface.
      fetch_source "$pkg"
      sed -i "s/^if cc.has_function_attribute('dllexport')/if false/" "$src/pixman/meson.build"
      local cross
      cross=$(meson_cross_file)
      rm -rf "$DEPS_WORK/build/pixman"
      meson setup "$DEPS_WORK/build/pixman" "$src" --cross-file "$cross" --prefix "$DEPS_PREFIX" \
        --libdir lib --buildtype release -Ddefault_library=static -Dtests=disabled \
        -Dgtk=disabled -Dlibpng=disabled -Dopenmp=disabled \
        >"$DEPS_WORK/log/pixman.configure" 2>&1 || { tail -30 "$DEPS_WORK/log/pixman.configure"; return 1; }
      ninja -C "$DEPS_WORK/build/pixman" -j "$JOBS" install >"$DEPS_WORK/log/pixman.build" 2>&1 \
        || { tail -30 "$DEPS_WORK/log/pixman.build"; return 1; } ;;
    cairo)
      # Image surfaces only: no PNG, fonts, PDF/PS/SVG, Win32 or X surfaces. cairo 1.16
      # leaves its UTF-8 to UTF-16 helper out without the Win32 font back end, yet calls it.
      fetch_source "$pkg"
      rm -rf "$DEPS_WORK/build/cairo"
      mkdir -p "$DEPS_WORK/build/cairo"
      (cd "$DEPS_WORK/build/cairo" &&
        PKG_CONFIG_LIBDIR=$DEPS_PREFIX/lib/pkgconfig PKG_CONFIG_PATH= \
        CC=$WIN_TRIPLE-gcc-posix CFLAGS="-O2 -DCAIRO_WIN32_STATIC_BUILD -DCAIRO_HAS_UTF8_TO_UTF16=1" \
        "$src/configure" --host=$WIN_TRIPLE --prefix="$DEPS_PREFIX" --enable-static \
          --disable-shared --disable-xlib --disable-xlib-xrender --disable-xcb --disable-win32 \
          --disable-win32-font --disable-png --disable-ft --disable-fc --disable-ps --disable-pdf \
          --disable-svg --disable-script --disable-interpreter --disable-trace --disable-gobject \
          --disable-valgrind --disable-symbol-lookup --disable-full-testing --without-x \
          >"$DEPS_WORK/log/cairo.configure" 2>&1) || { tail -30 "$DEPS_WORK/log/cairo.configure"; return 1; }
      # Debian's build-system patches (maintainer mode, symbol lists) are for its own
      # packages; the release's generated files are used as they are.
      make -C "$DEPS_WORK/build/cairo/src" -j "$JOBS" ACLOCAL=: AUTOCONF=: AUTOMAKE=: AUTOHEADER=: \
        install >"$DEPS_WORK/log/cairo.build" 2>&1 \
        || { tail -30 "$DEPS_WORK/log/cairo.build"; return 1; } ;;
    libsdl2)
      # Video and events only; windows draw through the window surface (GDI), so no
      # renderer and no OpenGL either.
      fetch_source "$pkg"
      cmake_dep sdl2 "$src" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_AUDIO=OFF \
        -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
        -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_FILESYSTEM=OFF -DSDL_RENDER=OFF -DSDL_OPENGL=OFF \
        -DSDL_VULKAN=OFF -DSDL_OPENGLES=OFF -DSDL_RENDER_D3D=OFF -DSDL_DIRECTX=OFF -DSDL_WASAPI=OFF ;;
    libsdl2-ttf)
      fetch_source "$pkg"
      cmake_dep sdl2_ttf "$src" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON ;;
    libsdl2-image)
      # PNG through libpng, linked in (not loaded at run time); every other format off.
      fetch_source "$pkg"
      local off=() f
      for f in AVIF BMP GIF JPG JXL LBM PCX PNM QOI SVG TGA TIF WEBP XCF XPM XV; do
        off+=("-DSDL2IMAGE_$f=OFF")
      done
      cmake_dep sdl2_image "$src" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF \
        -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_BACKEND_WIC=OFF \
        -DSDL2IMAGE_PNG=ON "${off[@]}" "${ZLIB_ARGS[@]}" ;;
    curl)
      # HTTPS with Windows' own TLS (Schannel); HTTP only, no compression or IDN.
      fetch_source "$pkg"
      cmake_dep curl "$src" -DBUILD_CURL_EXE=OFF -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF \
        -DCURL_ZLIB=OFF -DCURL_USE_LIBSSH2=OFF -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF \
        -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DENABLE_MANUAL=OFF -DHTTP_ONLY=ON \
        -DCURL_DISABLE_LDAP=ON -DENABLE_UNIX_SOCKETS=OFF -DCMAKE_UNITY_BUILD=ON ;;
    *) echo "unknown dependency $pkg" >&2; return 1 ;;
  esac
}

# Header-only libraries: the host's Debian packages, copied so the cross build sees only
# the deps prefix (their CMake files find the headers relative to themselves).
copy_header_only() {
  mkdir -p "$DEPS_PREFIX/include" "$DEPS_PREFIX/share/cmake"
  cp -r /usr/include/nlohmann /usr/include/CLI "$DEPS_PREFIX/include/"
  cp -r /usr/share/cmake/nlohmann_json /usr/share/cmake/CLI11 "$DEPS_PREFIX/share/cmake/"
}

# SDL_ttf's and SDL_image's CMake builds install no pkg-config file for a static build.
write_sdl_pc_files() {
  local pc=$DEPS_PREFIX/lib/pkgconfig
  printf '%s\n' "prefix=$DEPS_PREFIX" 'libdir=${prefix}/lib' 'includedir=${prefix}/include' \
    'Name: SDL2_ttf' 'Description: TrueType font rendering for SDL2 (static)' 'Version: 2.20.1' \
    'Requires: sdl2' 'Requires.private: harfbuzz freetype2' 'Libs: -L${libdir} -lSDL2_ttf' \
    'Cflags: -I${includedir}/SDL2' > "$pc/SDL2_ttf.pc"
  printf '%s\n' "prefix=$DEPS_PREFIX" 'libdir=${prefix}/lib' 'includedir=${prefix}/include' \
    'Name: SDL2_image' 'Description: PNG loading and saving for SDL2 (static)' 'Version: 2.6.3' \
    'Requires: sdl2' 'Requires.private: libpng16' 'Libs: -L${libdir} -lSDL2_image' \
    'Cflags: -I${includedir}/SDL2' > "$pc/SDL2_image.pc"
  # Debian's libz-mingw-w64-dev sits in the cross compiler's own folders, without one.
  printf '%s\n' 'Name: zlib' 'Description: zlib from libz-mingw-w64-dev' 'Version: 1.2.13' \
    'Libs: -lz' > "$pc/zlib.pc"
}

build_windows_deps() {
  mkdir -p "$DEPS_PREFIX" "$DEPS_WORK/src" "$DEPS_WORK/build" "$DEPS_WORK/log" "$DEPS_WORK/stamps"
  local pkg TIMEFORMAT
  for pkg in "${WIN_DEPS[@]}"; do
    [ -f "$DEPS_WORK/stamps/$pkg" ] && continue
    echo "--- $pkg"
    TIMEFORMAT="--- $pkg took %0R s (CPU: %0U s user, %0S s system)"
    time build_dep "$pkg" || { echo "building $pkg for Windows failed (logs in $DEPS_WORK/log)" >&2; return 1; }
    touch "$DEPS_WORK/stamps/$pkg"
  done
  copy_header_only
  write_sdl_pc_files
}
