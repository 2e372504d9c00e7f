#!/usr/bin/env bash
# Builds the Debian package in one command: installs what is missing, makes a Release build with
# Debian's hardening flags in build-package (no test programs), and packs it with CPack. Prints the path of
# the .deb on the last line.
#
# Usage: scripts/package.sh [build-dir]          (default: build-package)
# Then:  sudo apt install ./build-package/gyvar_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh

BUILD=${1:-build-package}
# One commit, one package: the dates inside follow the commit.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
export SOURCE_DATE_EPOCH

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# The "package" preset: a Release build whose only tests are the checks of the package it makes
# (ctest --preset package, after this script).
cmake --preset package -B "$BUILD" "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake --build "$BUILD" -j "${GYVAR_JOBS:-$(nproc)}"
rm -f "$BUILD"/gyvar_*.deb
(cd "$BUILD" && cpack -G DEB)
ls "$PWD/$BUILD"/gyvar_*.deb
