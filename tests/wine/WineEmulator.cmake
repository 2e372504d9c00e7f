# The Windows test programs of a cross build run under Wine: every one is started through
# wine-run.sh (made from wine-run.sh.in here), which keeps a private Wine prefix in the build
# folder. ctest and test discovery use it as the cross-compiling emulator.
find_program(GYVAR_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(GYVAR_WINE NAMES wine64 wine)
find_program(GYVAR_WINESERVER NAMES wineserver64 wineserver PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(GYVAR_WINESERVER NAMES wineserver64 wineserver)
if(NOT GYVAR_WINE OR NOT GYVAR_WINESERVER)
  message(FATAL_ERROR "Wine is needed to run the Windows tests: apt-get install wine64")
endif()
set(GYVAR_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "The Wine prefix the Windows tests run in")

# Programs that share the compiler's runtime and Qt's DLLs (a build with a Qt for Windows) find them
# through WINEPATH, and Qt's plugins (the offscreen platform of the widget tests) through
# QT_PLUGIN_PATH, as Windows paths on Wine's drive Z:.
set(GYVAR_WINE_DLL_PATH "")
set(GYVAR_WINE_QT_PLUGINS "")
if(NOT "$ENV{GYVAR_MINGW_SHARED_RUNTIME}" STREQUAL "")
  set(dirs)
  foreach(dll libstdc++-6.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll} OUTPUT_VARIABLE found
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(found ${found} REALPATH)
    get_filename_component(dir ${found} DIRECTORY)
    list(APPEND dirs ${dir})
  endforeach()
  if(NOT "$ENV{GYVAR_QT_WINDOWS}" STREQUAL "")
    list(APPEND dirs $ENV{GYVAR_QT_WINDOWS}/bin)
    string(REPLACE "/" "\\" GYVAR_WINE_QT_PLUGINS "Z:$ENV{GYVAR_QT_WINDOWS}/plugins")
  endif()
  foreach(dir ${dirs})
    string(REPLACE "/" "\\" dir "Z:${dir}")
    string(APPEND GYVAR_WINE_DLL_PATH "${dir};")
  endforeach()
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run.sh @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                                WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run.sh)

# Made before any test program is linked, so that test discovery (which runs the programs) does not
# spend its time limit on it.
add_custom_command(OUTPUT ${GYVAR_WINEPREFIX}/.gyvar-ready
                   COMMAND ${CMAKE_BINARY_DIR}/wine-run.sh --prepare
                   COMMENT "Making the Wine prefix for the Windows tests (once per build folder)"
                   USES_TERMINAL)
add_custom_target(gyvar_wine_prefix DEPENDS ${GYVAR_WINEPREFIX}/.gyvar-ready)
