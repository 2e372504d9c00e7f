# Puts together in STAGE what the installer installs (run by the target gyvar_installer):
#   PROGRAMS  gyvar.exe and gyvar-cli.exe
#   QT        the Qt for Windows: the four DLLs the window uses, the Windows platform plugin and
#             the Vista style (the Fusion and Windows styles are inside Qt6Widgets.dll)
#   RUNTIME   the compiler's runtime DLLs
#   LANGUAGES the language files, beside the program, where it looks first
# all stripped, and writes FILES: the uninstaller's list, one Delete per file and one RMDir per folder (deepest
# first), so that it removes exactly what was installed.
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/platforms ${STAGE}/styles)
foreach(program ${PROGRAMS})
  get_filename_component(name ${program} NAME)
  execute_process(COMMAND ${STRIP} -o ${STAGE}/${name} ${program} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
foreach(module Core Gui Widgets Network)
  file(COPY ${QT}/bin/Qt6${module}.dll DESTINATION ${STAGE})
endforeach()
file(COPY ${QT}/plugins/platforms/qwindows.dll DESTINATION ${STAGE}/platforms)
file(COPY ${QT}/plugins/styles/qwindowsvistastyle.dll DESTINATION ${STAGE}/styles)
file(COPY ${RUNTIME} ${LANGUAGES} DESTINATION ${STAGE})
# The libraries come with their symbols (the compiler's runtime with its debugging information,
# ten times its code); a pilot's copy needs neither.
file(GLOB_RECURSE libraries ${STAGE}/*.dll)
foreach(library ${libraries})
  execute_process(COMMAND ${STRIP} --strip-unneeded ${library} COMMAND_ERROR_IS_FATAL ANY)
endforeach()

file(GLOB_RECURSE staged RELATIVE ${STAGE} ${STAGE}/*)
list(SORT staged)
set(lines "; The files the installer puts into $INSTDIR (made by Stage.cmake).\n")
foreach(f ${staged})
  string(REPLACE "/" "\\" f ${f})
  string(APPEND lines "Delete \"$INSTDIR\\${f}\"\n")
endforeach()
string(APPEND lines "RMDir \"$INSTDIR\\platforms\"\nRMDir \"$INSTDIR\\styles\"\n")
file(WRITE ${FILES} "${lines}")
