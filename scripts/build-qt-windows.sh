#!/usr/bin/env bash
# Makes a Qt for 64-bit Windows (MinGW-w64) that the Windows build of the window program links
# against: Core, Gui, Widgets, Network and Test from Debian's own qtbase 6.4.2 source, with the
# Windows platform plugin (and the offscreen one, for tests without a display), the Fusion and
# Windows styles built into Widgets and the Vista style as a plugin. Shared libraries, Release.
#
# Usage: scripts/build-qt-windows.sh [--from-source]
#
#   GYVAR_QT_WINDOWS  where Qt goes (default ~/.cache/gyvar/qt-windows-6.4.2)
#   GYVAR_JOBS        parallel build steps (default: all cores)
#
# Prints the prefix as its last line. Does nothing when the prefix is complete already. Where a
# prebuilt copy lies beside the repository (../shared/qt-windows/qt-6.4.2-mingw-w64.tar.xz, made
# exactly this way), it is unpacked instead of spending the 20 minutes; --from-source builds anyway.
#
# Building from source adds a deb-src entry for the Debian release to apt's sources (once), fetches
# the source package qt6-base with apt-get source, and configures it with cmake/mingw-w64.cmake and
# Debian's host tools (moc, rcc, uic of qt6-base-dev).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

PREFIX=${GYVAR_QT_WINDOWS:-$HOME/.cache/gyvar/qt-windows-6.4.2}
TARBALL=${GYVAR_QT_WINDOWS_TARBALL:-$ROOT/../shared/qt-windows/qt-6.4.2-mingw-w64.tar.xz}
JOBS=${GYVAR_JOBS:-$(nproc)}
FROM_SOURCE=0
[ "${1:-}" = "--from-source" ] && FROM_SOURCE=1

# What the window program needs from the prefix; a half-finished unpack or install lacks the mark.
complete() {
  [ -f "$PREFIX/.gyvar-qt-complete" ] &&
    [ -f "$PREFIX/lib/cmake/Qt6Widgets/Qt6WidgetsConfig.cmake" ] &&
    [ -f "$PREFIX/bin/Qt6Widgets.dll" ] && [ -f "$PREFIX/bin/Qt6Network.dll" ] &&
    [ -f "$PREFIX/bin/Qt6Test.dll" ] && [ -f "$PREFIX/plugins/platforms/qwindows.dll" ]
}

if complete; then
  echo "Qt for Windows is complete in $PREFIX"
  echo "$PREFIX"
  exit 0
fi

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

if [ "$FROM_SOURCE" -eq 0 ] && [ -f "$TARBALL" ]; then
  echo "Unpacking the prebuilt Qt for Windows $TARBALL into $PREFIX (seconds)"
  rm -rf "$PREFIX" "$PREFIX.partial"
  mkdir -p "$PREFIX.partial"
  tar -xJf "$TARBALL" -C "$PREFIX.partial" --strip-components=1
  touch "$PREFIX.partial/.gyvar-qt-complete"
  mv "$PREFIX.partial" "$PREFIX"
  complete || { echo "build-qt-windows: $TARBALL does not hold a complete Qt" >&2; exit 1; }
  echo "$PREFIX"
  exit 0
fi

echo "Building Qt 6.4.2 for Windows from source into $PREFIX."
echo "This takes about 20 minutes on 2 cores with nothing else running (1,222 build steps, -j$JOBS)"
echo "and about 3 GB of disk for the build, which is removed at the end."

# The cross compiler and Debian's own Qt host tools (moc, rcc, uic) and the tools to fetch sources.
source scripts/deps.sh

WORK=${GYVAR_QT_WINDOWS_WORK:-$HOME/.cache/gyvar/qt-windows-build}
mkdir -p "$WORK"

codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  echo "Adding a deb-src entry for $codename to apt's sources"
  as_root tee /etc/apt/sources.list.d/gyvar-deb-src.sources >/dev/null <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  as_root apt-get update -qq
fi

SRC=$(find "$WORK" -maxdepth 1 -type d -name 'qt6-base-6.4.2*' | head -n 1)
if [ -z "$SRC" ] || [ ! -f "$SRC/CMakeLists.txt" ]; then
  (cd "$WORK" && apt-get source qt6-base)
  SRC=$(find "$WORK" -maxdepth 1 -type d -name 'qt6-base-6.4.2*' | head -n 1)
fi
if [ -z "$SRC" ]; then
  echo "build-qt-windows: apt-get source qt6-base gave no qtbase 6.4.2 in $WORK" >&2
  exit 1
fi

start=$SECONDS
# Everything the window program does not use is switched off. With opengl off, dynamicgl must be
# off too: otherwise the Windows platform plugin of 6.4.2 does not compile (QOpenGLStaticContext).
nice -n 10 cmake -G Ninja -S "$SRC" -B "$WORK/build" \
  -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" -DGYVAR_MINGW_SHARED_RUNTIME=ON \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF \
  -DFEATURE_vulkan=OFF -DFEATURE_concurrent=OFF -DFEATURE_printsupport=OFF \
  -DFEATURE_tabletevent=OFF -DFEATURE_xml=OFF -DFEATURE_openssl=OFF -DFEATURE_schannel=OFF \
  -DFEATURE_ssl=OFF -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF \
  -DFEATURE_system_jpeg=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF \
  -DFEATURE_system_doubleconversion=OFF
nice -n 10 ninja -C "$WORK/build" -j "$JOBS"
rm -rf "$PREFIX"
cmake --install "$WORK/build"
touch "$PREFIX/.gyvar-qt-complete"
complete || { echo "build-qt-windows: the installed Qt in $PREFIX lacks parts" >&2; exit 1; }
rm -rf "$WORK/build"
echo "Qt for Windows built in $(((SECONDS - start) / 60)) min $(((SECONDS - start) % 60)) s"
echo "$PREFIX"
