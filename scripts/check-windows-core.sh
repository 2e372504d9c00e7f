#!/usr/bin/env bash
# Compiles the core library for Windows with the MinGW-w64 cross compiler, syntax only, with the
# project's warnings as errors: the Win32 serial backend, the stand-in for the virtual unit and every
# core file, so that a POSIX call or header slipping out of the one platform file shows up on Linux.
# Nothing is linked or run. Skips (exit 0) when the cross compiler is missing; on Debian it comes
# with `apt-get install mingw-w64` (only for this check: the build itself does not need it).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# GCC's "win32" thread model lacks std::thread and std::mutex before GCC 13; the "posix" one has them
# (as MSVC and newer MinGW do).
cxx=""
for candidate in "${MINGW_CXX:-}" x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++; do
  if [[ -n "$candidate" ]] && command -v "$candidate" >/dev/null 2>&1; then
    cxx="$candidate"
    break
  fi
done
if [[ -z "$cxx" ]]; then
  echo "check-windows-core: no MinGW-w64 cross compiler (x86_64-w64-mingw32-g++) found; skipped."
  echo "  Install it with: apt-get install -y mingw-w64"
  exit 0
fi

files=(
  link/SerialBackendWin32.cpp
  sim/VirtualUnitUnavailable.cpp
  app/IniFile.cpp app/Settings.cpp app/DataLock.cpp app/PlatformWin32.cpp
  app/SearchFolders.cpp app/SearchFoldersWin32.cpp app/FileLookup.cpp
  config/UnitRecord.cpp config/ParamCodec.cpp config/ConfigFile.cpp config/FileOwnerWin32.cpp
  lang/LanguageFile.cpp
  link/SerialPort.cpp link/PortSlots.cpp link/StreamDecoder.cpp link/ReceiveThread.cpp
  link/PortProbe.cpp link/LinkSetup.cpp link/ConfigTransfer.cpp
  config/ParamTexts.cpp config/RecordComparison.cpp config/BackupStore.cpp config/UserDataWin32.cpp
  link/PortCandidates.cpp link/SystemPortsWin32.cpp link/SaveVerifier.cpp
  cli/CliApp.cpp cli/CliPlatformWin32.cpp cli/RecordReport.cpp cli/UnitLink.cpp cli/main.cpp
)

# gyvar-cli's header-only libraries, without the rest of the host's /usr/include.
headers=$(mktemp -d)
trap 'rm -rf "$headers"' EXIT
for lib in CLI nlohmann; do
  [[ -d /usr/include/$lib ]] && ln -s "/usr/include/$lib" "$headers/$lib"
done

failed=0
for f in "${files[@]}"; do
  if ! "$cxx" -std=c++20 -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Werror \
      -DGYVAR_VERSION='"check"' -I"$root" -isystem "$headers" -fsyntax-only "$root/$f"; then
    echo "check-windows-core: $f does not compile for Windows" >&2
    failed=1
  fi
done
if [[ $failed -ne 0 ]]; then
  exit 1
fi
echo "check-windows-core: ${#files[@]} files compile for Windows with $cxx."
