#!/usr/bin/env bash
# Installs the Debian packages that Grainbox needs, and only those missing.
#   tools/install-deps.sh         everything: the game, the tests, benchmarks, sanitizers, fuzzers
#   tools/install-deps.sh game    what building and starting the game needs, nothing more
set -euo pipefail

# Building and starting the game: the compiler, CMake, Ninja and Qt, with Qt's Wayland platform
# (without it a Wayland desktop runs the game through XWayland).
game_packages=(
  build-essential cmake ninja-build pkg-config g++
  qt6-base-dev qt6-svg-dev libqt6svg6 qt6-multimedia-dev qt6-wayland
  libespeak-ng-dev espeak-ng-data libssl-dev libwebp-dev
)
# The tests, the benchmarks, the clang build with sanitizers and fuzzers, clang-format, and the
# tools that look into the Debian package (CPack needs dpkg-dev's dpkg-shlibdeps and `file`;
# lintian checks the package against Debian's policy, appstream its software-centre metadata).
test_packages=(
  clang clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth openbox xdotool wmctrl x11-utils imagemagick weston
  poppler-utils xclip
  openssl python3
  libx11-dev libxfixes-dev
  at-spi2-core dbus-daemon python3-pyatspi
  desktop-file-utils man-db file lintian appstream
)

want=("${game_packages[@]}")
if [ "${1:-all}" != game ]; then want+=("${test_packages[@]}"); fi

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

install_missing() {
  local missing=()
  for p in "$@"; do
    installed "$p" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  if [ -z "${updated:-}" ]; then
    "${sudo_cmd[@]}" apt-get update -qq
    updated=1
  fi
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

install_missing "${want[@]}"

# The sanitizer and libFuzzer runtimes ship per clang version: take the package of the clang that
# is installed, or the distribution's default when that version has no package of its own.
if [ "${1:-all}" != game ]; then
  clang_major=$(clang++ -dumpversion | cut -d. -f1)
  runtime=libclang-rt-${clang_major}-dev
  if ! installed "$runtime" && ! apt-cache show "$runtime" >/dev/null 2>&1; then
    runtime=libclang-rt-dev
  fi
  install_missing "$runtime"
fi
