# Cross build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix):
#   cmake -S . -B build-wine -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DGYVAR_GUI=OFF
# The "posix" thread model is the one with std::thread and std::mutex in GCC 12.
#
# Without Qt, programs are linked statically (libgcc, libstdc++, winpthread), so they run under
# Wine or on Windows with no DLL beside them. With Qt (GYVAR_QT_WINDOWS names the folder of a Qt
# for Windows, scripts/build-qt-windows.sh makes one) the Qt DLLs use the compiler's runtime DLLs,
# and the programs share them rather than carry a second copy: GYVAR_MINGW_SHARED_RUNTIME.
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
#         -DGYVAR_QT_WINDOWS=$HOME/.cache/gyvar/qt-windows-6.4.2
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(GYVAR_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${GYVAR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GYVAR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${GYVAR_MINGW_TRIPLE}-windres)

# The toolchain file is read again for every compiler check, where only the environment is
# kept: the two settings travel there.
if(DEFINED GYVAR_QT_WINDOWS)
  set(ENV{GYVAR_QT_WINDOWS} "${GYVAR_QT_WINDOWS}")
endif()
if(DEFINED GYVAR_MINGW_SHARED_RUNTIME)
  set(ENV{GYVAR_MINGW_SHARED_RUNTIME} "${GYVAR_MINGW_SHARED_RUNTIME}")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${GYVAR_MINGW_TRIPLE})
if(NOT "$ENV{GYVAR_QT_WINDOWS}" STREQUAL "")
  list(APPEND CMAKE_FIND_ROOT_PATH "$ENV{GYVAR_QT_WINDOWS}")
  # Debian's moc, rcc and uic do the host's part of a Qt build.
  set(QT_HOST_PATH /usr)
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
  set(ENV{GYVAR_MINGW_SHARED_RUNTIME} ON)
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT "$ENV{GYVAR_MINGW_SHARED_RUNTIME}")
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
endif()
