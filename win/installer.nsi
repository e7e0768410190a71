; The Windows installer: the component for 64- and 32-bit hosts, each registered for its
; bitness, skarnel.exe on the system's PATH, the README and the licence of zxcvbn, which
; both are built with. makensis -DVERSION=... -DDLL64=... -DDLL32=... -DEXE=... -DREADME=...
; -DZXCVBN_LICENSE=... -DOUTFILE=... installer.nsi
Unicode true
!include "x64.nsh"
!include "LogicLib.nsh"
!include "WinMessages.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Skarnel"
!define ENVIRONMENT_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"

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

; PathWithout: $0, a list of folders separated by ";", loses every entry equal to $1 (as
; Windows compares names: letter case ignored) and every empty one.
!macro PathWithout prefix
  Function ${prefix}PathWithout
    StrCpy $2 ""
    StrCpy $3 ""
    StrCpy $4 0
    ${Do}
      StrCpy $5 $0 1 $4
      ${If} $5 == ";"
      ${OrIf} $5 == ""
        ${If} $3 != ""
        ${AndIf} $3 != $1
          ${If} $2 == ""
            StrCpy $2 $3
          ${Else}
            StrCpy $2 "$2;$3"
          ${EndIf}
        ${EndIf}
        StrCpy $3 ""
        ${IfThen} $5 == "" ${|} ${ExitDo} ${|}
      ${Else}
        StrCpy $3 "$3$5"
      ${EndIf}
      IntOp $4 $4 + 1
    ${Loop}
    StrCpy $0 $2
  FunctionEnd
!macroend
!insertmacro PathWithout ""
!insertmacro PathWithout "un."

; The system's PATH in $0; an error when it cannot be read whole, for then it is left alone
; (a value longer than the installer's strings would come back cut).
!macro ReadSystemPath
  ClearErrors
  ReadRegStr $0 HKLM "${ENVIRONMENT_KEY}" "Path"
  StrLen $6 $0
  IntOp $6 $6 + 256
  ${If} $6 >= ${NSIS_MAX_STRLEN}
    SetErrors
  ${EndIf}
!macroend

!macro WriteSystemPath
  WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" $0
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=500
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
  SetOutPath "$INSTDIR\bin"
  File "/oname=skarnel.exe" "${EXE}"
  SetOutPath "$INSTDIR"
  File "/oname=README.md" "${README}"
  File "/oname=zxcvbn-LICENSE.txt" "${ZXCVBN_LICENSE}"
  !insertmacro ReadSystemPath
  ${If} ${Errors}
    DetailPrint "The system's PATH is too long to change here: add $INSTDIR\bin to it."
  ${Else}
    StrCpy $1 "$INSTDIR\bin"
    Call PathWithout
    ${If} $0 == ""
      StrCpy $0 $1
    ${Else}
      StrCpy $0 "$0;$1"
    ${EndIf}
    !insertmacro WriteSystemPath
  ${EndIf}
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
  !insertmacro ReadSystemPath
  ${IfNot} ${Errors}
    StrCpy $1 "$INSTDIR\bin"
    Call un.PathWithout
    !insertmacro WriteSystemPath
  ${EndIf}
  Delete "$INSTDIR\bin\skarnel.exe"
  RMDir "$INSTDIR\bin"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\zxcvbn-LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR\x64"
  RMDir "$INSTDIR\x86"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
