#!/usr/bin/env bash
# Installs the Debian packages Gyvar needs to build, test and take screenshots, asking dpkg first
# so that a rerun costs seconds. Sourced by run.sh and test.sh.
set -euo pipefail

GYVAR_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libgl-dev
  qt6-svg-dev                # the build's picture renderer only (resources/svgtopng); no program links it
  libgtest-dev libgmock-dev
  libcli11-dev nlohmann-json3-dev   # gyvar-cli: command line and JSON (header-only)
  util-linux                 # setpriv: test.sh runs tests again as an unprivileged user
  python3                    # test.sh: the closing count from ctest's JUnit files (scripts/test-summary.py)
  clang libclang-rt-14-dev
  fonts-liberation
  xvfb xauth imagemagick
  libbenchmark-dev xdotool   # bench/ only: decoding throughput, start-to-window timing
  # The window through the accessibility bus (ctest label a11y): a private session bus, the AT-SPI
  # bus that screen readers read, and the Python bindings that read it; xdotool presses the keys.
  dbus-x11 at-spi2-core python3-pyatspi
  help2man dpkg-dev file lintian desktop-file-utils appstream   # installing and the package
  # The Windows build of the core and its tests, run under Wine (test.sh flavour "wine"):
  # the MinGW-w64 cross compiler, GoogleTest's sources, the 64-bit Wine loader.
  g++-mingw-w64-x86-64-posix googletest wine64
  # The window and its installer for Windows (flavour "windows", scripts/windows-flavour.sh):
  # the installer compiler; Qt for Windows itself comes from scripts/build-qt-windows.sh.
  nsis
)

gyvar_missing_packages() {
  local missing=()
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  echo "${missing[@]:-}"
}

gyvar_install() {
  local missing
  missing=$(gyvar_missing_packages "$@")
  if [ -n "$missing" ]; then
    echo "Installing: $missing"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
  fi
}

gyvar_install "${GYVAR_PACKAGES[@]}"
