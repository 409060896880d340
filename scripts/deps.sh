# Shared by scripts/test and scripts/demo: install the Debian packages the project needs.
# Sourced, not run.
PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libcairo2-dev libfontconfig-dev libxrandr-dev libxdamage-dev
  libcurl4-openssl-dev libssl-dev nlohmann-json3-dev libcli11-dev
  libgtest-dev libbenchmark-dev
  fonts-liberation fonts-liberation2
  xvfb xauth x11-apps imagemagick openssl edid-decode
  g++-mingw-w64-x86-64 wine wine64
  clang libclang-rt-dev
)

ensure_packages() {
  local missing=()
  local p
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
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

# configure_and_build [FOLDER [CMAKE ARGS...]]: the normal build in build/ by default.
configure_and_build() {
  local dir=${1:-build}
  shift || true
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  cmake --build "$dir"
}
