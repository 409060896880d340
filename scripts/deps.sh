# Shared by the scripts: the Debian packages each purpose needs, written once, and the
# normal build. Sourced, not run.
#
# One array per purpose, named DEPS_<PURPOSE>. A new purpose adds its own array here and
# its script calls `ensure_packages DEPS_DEMO DEPS_<PURPOSE>`.

# Building and running both programs and the bridge (scripts/demo), headless runs included.
DEPS_DEMO=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libcairo2-dev libfontconfig-dev libxrandr-dev
  libcurl4-openssl-dev nlohmann-json3-dev libcli11-dev
  fonts-liberation fonts-liberation2
  xvfb xauth x11-apps imagemagick
)

# What the tests, benchmarks and fuzzing add (scripts/test, scripts/bench, scripts/fuzz).
DEPS_TEST=(
  libgtest-dev libbenchmark-dev libssl-dev openssl edid-decode libxdamage-dev
  g++-mingw-w64-x86-64 wine wine64
  clang libclang-rt-dev
)

# Debian packages (scripts/package): packing, dependencies, checks, the units' verifier.
DEPS_PACKAGE=(dpkg-dev lintian systemd python3)
# Their tests (scripts/package --test): what configuring with the tests needs, no more.
DEPS_PACKAGE_TEST=(libgtest-dev libbenchmark-dev libssl-dev)

# The arm64 cross build and its tests under qemu (scripts/package, .ci/run); needs
# `dpkg --add-architecture arm64` first, which scripts/package does.
DEPS_ARM64=(
  crossbuild-essential-arm64 qemu-user
  libsdl2-dev:arm64 libsdl2-ttf-dev:arm64 libsdl2-image-dev:arm64 libcairo2-dev:arm64
  libfontconfig-dev:arm64 libxrandr-dev:arm64 libcurl4-openssl-dev:arm64
)

# ensure_packages [SET...]: installs what is missing from the named sets (default: the demo
# and the tests). As root it runs apt-get; otherwise it prints the line to run and stops.
ensure_packages() {
  local sets=("$@")
  [ ${#sets[@]} -gt 0 ] || sets=(DEPS_DEMO DEPS_TEST)
  local missing=() set p
  for set in "${sets[@]}"; do
    local -n list=$set
    for p in "${list[@]}"; do
      dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    unset -n list
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages. Install them as root with:"
    echo "  apt-get update && apt-get install -y ${missing[*]}"
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
}

# Unity builds with a shared precompiled header for the tests, and no benchmarks (the
# suite does not run them; scripts/bench builds its own): a cold build in about half the
# time. UNITY_BUILD=OFF, TEST_PCH=OFF or BUILD_BENCHMARKS=ON in the environment change that.
SUITE_FLAGS=(-DCMAKE_UNITY_BUILD="${UNITY_BUILD:-ON}" -DTEST_PCH="${TEST_PCH:-ON}"
             -DBUILD_BENCHMARKS="${BUILD_BENCHMARKS:-OFF}")

# configure [FOLDER [CMAKE ARGS...]]: the normal build with the tests, in build/ by default.
configure() {
  local dir=${1:-build}
  shift || true
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON "$@"
}

# configure_and_build [FOLDER [CMAKE ARGS...]]: configure, then build everything.
configure_and_build() {
  configure "$@"
  cmake --build "${1:-build}"
}

# configure_programs [FOLDER]: the programs, the bridge, the serial host and the embedding
# library (what `cmake --install` packs), as the suite builds them (unity batches) but
# without the tests (which need DEPS_TEST). A folder already set up with the tests keeps
# them configured. The library and the serial host reuse the instrument's objects: a link
# and an archive more.
DEMO_TARGETS=(VantrelOstra PelionPFD sim-bridge ostra-serial-host vantrel_ostra vantrel_ostra_shared)
configure_programs() {
  local dir=${1:-build}
  local tests=OFF
  grep -qs '^BUILD_TESTING:BOOL=ON' "$dir/CMakeCache.txt" && tests=ON
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=$tests \
    -DCMAKE_UNITY_BUILD="${UNITY_BUILD:-ON}" -DBUILD_BENCHMARKS=OFF
  cmake --build "$dir" --target "${DEMO_TARGETS[@]}"
}
