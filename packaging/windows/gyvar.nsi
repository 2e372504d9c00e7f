; The Windows installer of Gyvar (makensis, Debian's nsis package, runs on Linux). Made by the
; build's target gyvar_installer, which passes:
;   VERSION   the program's version
;   STAGE     the folder holding everything to install (programs, Qt, runtime, language files)
;   FILES     an include file with one "Delete" line per installed file and one "RMDir" per
;             folder, made from STAGE, so that the uninstaller removes exactly what was installed
;   ICON      the program icon
;   OUTFILE   the installer to write
;
; For the current user, without administrator rights, into %LOCALAPPDATA%\Programs\Gyvar as
; Windows programs installed per user are; /S installs silently, /D=FOLDER (last on the command
; line, unquoted) picks another folder. The pilot's own files in %APPDATA%\gyvar (backups, kept
; edits, settings, language files) are never touched, not even by the uninstaller.

Unicode true
; The 64-bit stub: the programs are 64-bit, and a 32-bit stub is of no use where 32-bit Windows
; programs cannot run.
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!define APPKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Gyvar"

Name "Gyvar ${VERSION}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$LOCALAPPDATA\Programs\Gyvar"
ShowInstDetails show
ShowUninstDetails show
BrandingText "Gyvar ${VERSION}"
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "Gyvar"
VIAddVersionKey "FileDescription" "Gyvar ${VERSION} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "Gyvar authors"
VIAddVersionKey "LegalCopyright" "Gyvar authors"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Gyvar"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  SetOutPath "$INSTDIR"
  CreateShortcut "$SMPROGRAMS\Gyvar.lnk" "$INSTDIR\gyvar.exe" "" "$INSTDIR\gyvar.exe" 0
  ; Listed under the user's installed programs, with the uninstaller.
  WriteRegStr HKCU "${APPKEY}" "DisplayName" "Gyvar"
  WriteRegStr HKCU "${APPKEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${APPKEY}" "Publisher" "Gyvar authors"
  WriteRegStr HKCU "${APPKEY}" "DisplayIcon" "$INSTDIR\gyvar.exe,0"
  WriteRegStr HKCU "${APPKEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${APPKEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${APPKEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${APPKEY}" "NoModify" 1
  WriteRegDWORD HKCU "${APPKEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\Gyvar.lnk"
  ; Only what the installer put there: a folder chosen with /D= may hold other files.
  !include "${FILES}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${APPKEY}"
SectionEnd
