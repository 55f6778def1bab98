; The Windows installer of k9t-tool (NSIS 3, makensis -INPUTCHARSET UTF8):
; the program folder that the cross build assembles (with its licences), a
; start-menu entry, an uninstaller registered with the system's list of
; programs, the program's icon on all of them. scripts/windows-build.sh
; passes:
;   -DVERSION=<version> -DSOURCE=<the program folder> -DLICENSE=<licence text>
;   -DVERSION4=<version as a.b.c.d> -DOUTFILE=<setup.exe> -DICON=<k9t-tool.ico>
;   -DSIZE_KB=<the program folder's size in KiB>
; A silent install: k9t-tool-<version>-setup.exe /S [/D=<folder>]; it stops
; (exit code 2) while the program runs.
Unicode true
; A 64-bit installer for a 64-bit program: the default 32-bit stub does
; nothing on a system without 32-bit support.
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "x64.nsh"

; Who makes it: the project's own name, as the Debian package's maintainer
; field has it.
!define PUBLISHER "K9T commissioning tool developers"
!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\k9t-tool"
; The named mutex the program holds while it runs (app/command_line.h).
!define RUNNING_MARK "k9t-tool.running"

Name "$(ProductName)"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\K9T Tool"
InstallDirRegKey HKLM "Software\k9t-tool" "InstallDir"
RequestExecutionLevel admin
ShowInstDetails show
BrandingText "k9t-tool ${VERSION}"
VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=0 "ProductName" "K9T sample changer commissioning tool"
VIAddVersionKey /LANG=0 "FileDescription" "K9T sample changer commissioning tool ${VERSION} setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (C) 2026 ${PUBLISHER}. GPL-3.0-or-later; no warranty."

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\k9t-tool.exe"
!insertmacro MUI_PAGE_WELCOME
; The GPL asks for nothing to be accepted: the page says what it is and goes
; on with "Next".
!define MUI_LICENSEPAGE_TEXT_TOP "$(LicenceTop)"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "$(LicenceBottom)"
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "English"

LangString ProductName ${LANG_SIMPCHINESE} "K9T 自动换样系统"
LangString ProductName ${LANG_ENGLISH} "K9T sample changer"
LangString LicenceTop ${LANG_SIMPCHINESE} "本程序是自由软件，依照 GNU 通用公共许可证（GPL）第 3 版或更高版本发布。"
LangString LicenceTop ${LANG_ENGLISH} "This program is free software under the GNU General Public License (GPL), version 3 or later."
LangString LicenceBottom ${LANG_SIMPCHINESE} "使用本程序不需要接受这份许可证；它说明您复制、修改和再发布本程序的权利。许可证全文、Qt 和 mingw-w64 的声明以及源代码说明会装在程序文件夹的 licenses 中。"
LangString LicenceBottom ${LANG_ENGLISH} "You need not accept it to use the program: it grants you the rights to copy, change and pass the program on. The licence texts, the notices of Qt and mingw-w64 and where the sources are go into the licenses folder beside the program."
LangString Running ${LANG_SIMPCHINESE} "K9T 自动换样系统正在运行。请先关闭它（包括命令行中运行的 k9t-tool），然后点击“重试”。"
LangString Running ${LANG_ENGLISH} "The K9T sample changer tool is running. Close it first (k9t-tool at a command prompt too), then click Retry."

; The program's files cannot be replaced while it runs: ask for it to be
; closed, as often as needed; cancelled (or silent) the setup stops.
!macro WaitUntilClosed un
Function ${un}WaitUntilClosed
  check:
  System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${RUNNING_MARK}") p .r0'
  StrCmp $0 0 closed
  System::Call 'kernel32::CloseHandle(p r0)'
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(Running)" /SD IDCANCEL IDRETRY check
  SetErrorLevel 2
  Quit
  closed:
FunctionEnd
!macroend
!insertmacro WaitUntilClosed ""
!insertmacro WaitUntilClosed "un."

Function .onInit
  ; The installer speaks the system's language: Chinese, or English on a
  ; system in another language.
  SetRegView 64
  Call WaitUntilClosed
FunctionEnd

Function un.onInit
  SetRegView 64
  Call un.WaitUntilClosed
FunctionEnd

Section "k9t-tool"
  SetOutPath "$INSTDIR"
  ; Files of an older version that this one no longer has go first.
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\styles"
  RMDir /r "$INSTDIR\translations"
  RMDir /r "$INSTDIR\manual"
  RMDir /r "$INSTDIR\licenses"
  File /r "${SOURCE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  SetShellVarContext all
  ; Named in the installer's language; its icon is the program's.
  CreateShortCut "$SMPROGRAMS\$(ProductName).lnk" "$INSTDIR\k9t-tool.exe" "" "$INSTDIR\k9t-tool.exe" 0
  WriteRegStr HKLM "Software\k9t-tool" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "Software\k9t-tool" "StartMenuEntry" "$SMPROGRAMS\$(ProductName).lnk"
  WriteRegStr HKLM "${KEY}" "DisplayName" "$(ProductName)"
  WriteRegStr HKLM "${KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${KEY}" "DisplayIcon" "$INSTDIR\k9t-tool.exe,0"
  WriteRegStr HKLM "${KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD HKLM "${KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  ReadRegStr $0 HKLM "Software\k9t-tool" "StartMenuEntry"
  StrCmp $0 "" +2
  Delete "$0"
  Delete "$SMPROGRAMS\$(ProductName).lnk"
  ; Only what the installer put there: the program's files, never a backup
  ; or a settings file an operator saved beside it. What the program keeps
  ; in the user's profile (%APPDATA%\k9t) stays too.
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\styles"
  RMDir /r "$INSTDIR\translations"
  RMDir /r "$INSTDIR\manual"
  RMDir /r "$INSTDIR\licenses"
  Delete "$INSTDIR\*.dll"
  Delete "$INSTDIR\k9t-tool.exe"
  Delete "$INSTDIR\k9t-tool.com"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${KEY}"
  DeleteRegKey HKLM "Software\k9t-tool"
SectionEnd
