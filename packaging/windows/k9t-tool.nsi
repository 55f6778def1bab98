; The Windows installer of k9t-tool (NSIS 3, makensis -INPUTCHARSET UTF8):
; the program folder that the cross build assembles, a start-menu entry, an
; uninstaller, and the licence to accept first. scripts/windows-build.sh
; passes:
;   -DVERSION=<version> -DSOURCE=<the program folder> -DLICENSE=<licence text>
;   -DVERSION4=<version as a.b.c.d> -DOUTFILE=<setup.exe>
; A silent install: k9t-tool-<version>-setup.exe /S [/D=<folder>]
Unicode true
; A 64-bit installer for a 64-bit program: the default 32-bit stub does
; nothing on a system without 32-bit support.
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "x64.nsh"

!define NAME "K9T 自动换样系统"
!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\k9t-tool"

Name "${NAME}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\K9T Tool"
InstallDirRegKey HKLM "Software\k9t-tool" "InstallDir"
RequestExecutionLevel admin
ShowInstDetails show
BrandingText "k9t-tool ${VERSION}"
VIProductVersion "${VERSION4}"
VIAddVersionKey /LANG=0 "ProductName" "${NAME}"
VIAddVersionKey /LANG=0 "FileDescription" "${NAME} ${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "GNU GPL v3"

!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\k9t-tool.exe"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  ; The installer speaks the system's language: Chinese, or English on a
  ; system in another language.
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "k9t-tool"
  SetOutPath "$INSTDIR"
  ; Files of an older version that this one no longer has go first.
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\styles"
  RMDir /r "$INSTDIR\translations"
  RMDir /r "$INSTDIR\manual"
  File /r "${SOURCE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  SetShellVarContext all
  CreateShortCut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\k9t-tool.exe"
  WriteRegStr HKLM "Software\k9t-tool" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKLM "${KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${KEY}" "Publisher" "k9t-tool"
  WriteRegStr HKLM "${KEY}" "DisplayIcon" "$INSTDIR\k9t-tool.exe"
  WriteRegStr HKLM "${KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\${NAME}.lnk"
  ; Only what the installer put there: the program's files, never a backup
  ; or a settings file an operator saved beside it.
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\styles"
  RMDir /r "$INSTDIR\translations"
  RMDir /r "$INSTDIR\manual"
  Delete "$INSTDIR\*.dll"
  Delete "$INSTDIR\k9t-tool.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${KEY}"
  DeleteRegKey HKLM "Software\k9t-tool"
SectionEnd
