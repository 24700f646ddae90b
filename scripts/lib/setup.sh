# Shared by scripts/run and scripts/test: installs missing Debian packages, configures and builds.
# Sourced, not run.

KESTREVANE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

KESTREVANE_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libgl-dev libxcb1-dev libxcb-xinput-dev libfontconfig-dev
  nlohmann-json3-dev libsimdjson-dev libabsl-dev libical-dev libicu-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth fonts-jetbrains-mono
)
# Only the tests need these: private D-Bus sessions with fake desktop and UPower services; the
# tools that drive and check the real application under Xvfb (xdotool, ImageMagick, openbox, xprop);
# clang with its runtime libraries (libFuzzer and the sanitizers) for the fuzz targets; and the
# accessibility bus with pyatspi, through which the end-to-end tests read what a view says; and
# desktop-file-validate, which checks the installed desktop entry.
KESTREVANE_TEST_PACKAGES=(dbus python3-dbusmock xdotool imagemagick openbox x11-utils clang libclang-rt-14-dev
  at-spi2-core python3-pyatspi desktop-file-utils)
# npm fetches the Space Grotesk font files; a Node.js that already brings npm is kept.
command -v npm >/dev/null 2>&1 || KESTREVANE_PACKAGES+=(nodejs npm)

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
  cmake --build "$dir" -j"${KESTREVANE_JOBS:-$(nproc)}"
}

# Space Grotesk (OFL) comes from this npm package, pinned; JetBrains Mono from fonts-jetbrains-mono.
KESTREVANE_SPACE_GROTESK_PACKAGE="@expo-google-fonts/space-grotesk@0.4.1"
KESTREVANE_JETBRAINS_MONO_DIR=/usr/share/fonts/truetype/jetbrains-mono

# kestrevane_fetch_fonts <build-dir>: fills <build-dir>/Fonts with the application's font files.
# Never fails the build: a face that cannot be had is left out and the app uses the system font.
kestrevane_fetch_fonts() {
  local fonts="$1/Fonts" work="$1/fonts-download" weight
  mkdir -p "$fonts"
  for weight in Regular Medium SemiBold Bold; do
    if ! cp -f "$KESTREVANE_JETBRAINS_MONO_DIR/JetBrainsMono-$weight.ttf" "$fonts/" 2>/dev/null; then
      echo "Kestrevane: JetBrains Mono $weight not found; figures use the system font" >&2
    fi
  done
  if compgen -G "$fonts/SpaceGrotesk_*.ttf" >/dev/null; then
    return 0
  fi
  if ! command -v npm >/dev/null 2>&1; then
    echo "Kestrevane: npm not found; labels use the system font instead of Space Grotesk" >&2
    return 0
  fi
  rm -rf "$work"
  mkdir -p "$work"
  if (cd "$work" && npm pack --silent "$KESTREVANE_SPACE_GROTESK_PACKAGE" >/dev/null) &&
     tar -xzf "$work"/*.tgz -C "$work" --wildcards 'package/*/SpaceGrotesk_*.ttf'; then
    find "$work/package" -name 'SpaceGrotesk_*.ttf' -exec cp -f {} "$fonts/" \;
  else
    echo "Kestrevane: Space Grotesk could not be fetched; labels use the system font" >&2
  fi
  rm -rf "$work"
}
