; The Windows installer: the component for 64- and 32-bit hosts, each registered for its
; bitness, and the README. makensis -DVERSION=... -DDLL64=... -DDLL32=... -DREADME=...
; -DOUTFILE=... installer.nsi
Unicode true
!include "x64.nsh"
!include "LogicLib.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Skarnel"

Name "Skarnel ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Skarnel"
RequestExecutionLevel admin
SetCompressor /SOLID lzma

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; regsvr32 of the bitness of `dll`: the 64-bit one lives in System32, which a 32-bit
; installer reaches only with the file system's redirection off.
!macro Regsvr32 options dll bits
  !if ${bits} == 64
    ${DisableX64FSRedirection}
    ExecWait '"$WINDIR\System32\regsvr32.exe" /s ${options} "${dll}"' $0
    ${EnableX64FSRedirection}
  !else
    ExecWait '"$WINDIR\SysWOW64\regsvr32.exe" /s ${options} "${dll}"' $0
  !endif
!macroend

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "Skarnel needs 64-bit Windows." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
FunctionEnd

Section "Skarnel"
  SetOutPath "$INSTDIR\x64"
  File "/oname=skarnel.dll" "${DLL64}"
  SetOutPath "$INSTDIR\x86"
  File "/oname=skarnel.dll" "${DLL32}"
  SetOutPath "$INSTDIR"
  File "/oname=README.md" "${README}"
  !insertmacro Regsvr32 "" "$INSTDIR\x64\skarnel.dll" 64
  ${If} $0 != 0
    SetErrors
  ${EndIf}
  !insertmacro Regsvr32 "" "$INSTDIR\x86\skarnel.dll" 32
  ${If} $0 != 0
    SetErrors
  ${EndIf}
  ${If} ${Errors}
    Abort "Registering the component failed."
  ${EndIf}
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Skarnel"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Skarnel"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Uninstall"
  !insertmacro Regsvr32 "/u" "$INSTDIR\x64\skarnel.dll" 64
  !insertmacro Regsvr32 "/u" "$INSTDIR\x86\skarnel.dll" 32
  Delete "$INSTDIR\x64\skarnel.dll"
  Delete "$INSTDIR\x86\skarnel.dll"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR\x64"
  RMDir "$INSTDIR\x86"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
