# Shared by scripts/run and scripts/test: installs missing Debian packages, configures and builds.
# Sourced, not run.

KESTREVANE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

KESTREVANE_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libgl-dev
  nlohmann-json3-dev libsimdjson-dev libical-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth fonts-jetbrains-mono
)

kestrevane_missing_packages() {
  local pkg missing=()
  for pkg in "${KESTREVANE_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$pkg")
    fi
  done
  echo "${missing[@]}"
}

kestrevane_install_packages() {
  local missing
  missing=$(kestrevane_missing_packages)
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Kestrevane: these Debian packages are missing; install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y $missing" >&2
    exit 1
  fi
  echo "Kestrevane: installing $missing"
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y $missing
}

# kestrevane_build <build-dir> <cmake args...>
kestrevane_build() {
  local dir=$1
  shift
  cmake -S "$KESTREVANE_ROOT" -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j"$(nproc)"
}
