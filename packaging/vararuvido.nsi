; The installer of the viewer, zelkstat and zelkscan. tools/package.sh builds it:
;   makensis -INPUTCHARSET UTF8 -DVERSION=1.0.8.0 -DVERSION_SHORT=1.08 -DICON=<mainicon.ico>
;            -DSTAGE=<folder with x86\ and x64\> -DOUTFILE=<setup.exe> vararuvido.nsi
; Per user without administrator rights by default; for all users when chosen
; on the mode page or given /ALLUSERS. /S installs and uninstalls silently;
; the uninstaller keeps the viewer's settings unless ticked or given /PURGE.

Unicode true
SetCompressor /SOLID lzma
ManifestDPIAware true
ManifestSupportedOS all

!define PRODUCT "Просмотр логов ZELK"
!define PUBLISHER "Orvo"
!define EXE "vararuvido.exe"
!define APP_KEY "ZELKLogViewer"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_KEY}"
!define SETTINGS_KEY "Software\Orvo\ZELKLogViewer"
!define PROGID "ZELKLogViewer.bin"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION_SHORT}"

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=1049 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1049 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1049 "FileDescription" "Установка программы ${PRODUCT}"
VIAddVersionKey /LANG=1049 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "LegalCopyright" "© 2026 Orvo"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!define MULTIUSER_INSTALLMODE_INSTDIR "ZELK Log Viewer"
!define MULTIUSER_USE_PROGRAMFILES64
; The mode of the last installation is the default of the next and the uninstaller's.
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallMode"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INIT_TEXT_ADMINREQUIRED "Для установки $(^Name) нужны права администратора."
!define MULTIUSER_INIT_TEXT_POWERREQUIRED "Для установки $(^Name) нужны права опытного пользователя."
!define MULTIUSER_INIT_TEXT_ALLUSERSNOTPOSSIBLE "У вашей учётной записи нет прав, чтобы установить $(^Name) для всех пользователей этого компьютера."
!define MULTIUSER_INSTALLMODE_FUNCTION SetRegistryView
!define MULTIUSER_INSTALLMODE_UNFUNCTION un.SetRegistryView

!include x64.nsh
!include MultiUser.nsh
!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include Sections.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE}"
!define MUI_FINISHPAGE_RUN_TEXT "Запустить $(^Name)"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Russian"

; The 64-bit build writes its keys where 64-bit programs read them.
!macro REGISTRY_VIEW
  ${If} ${RunningX64}
    SetRegView 64
  ${EndIf}
!macroend
Function SetRegistryView
  !insertmacro REGISTRY_VIEW
FunctionEnd
Function un.SetRegistryView
  !insertmacro REGISTRY_VIEW
FunctionEnd

; A key without values and subkeys is deleted (DeleteRegKey /ifempty looks at subkeys only).
!macro DELETE_KEY_IF_EMPTY KEY
  EnumRegValue $0 SHCTX "${KEY}" 0
  EnumRegKey $1 SHCTX "${KEY}" 0
  ReadRegStr $2 SHCTX "${KEY}" ""
  ${If} "$0$1$2" == ""
    DeleteRegKey SHCTX "${KEY}"
  ${EndIf}
!macroend

Function .onInit
  !insertmacro MULTIUSER_INIT
FunctionEnd


Section "-Программа" SEC_PROGRAM
  SetOutPath "$INSTDIR"
  ${If} ${RunningX64}
    File "${STAGE}\x64\${EXE}"
    File "${STAGE}\x64\zelkstat.exe"
    File "${STAGE}\x64\zelkscan.exe"
  ${Else}
    File "${STAGE}\x86\${EXE}"
    File "${STAGE}\x86\zelkstat.exe"
    File "${STAGE}\x86\zelkscan.exe"
  ${EndIf}
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0

  ; "Open with" for .bin, without becoming the default program of .bin.
  WriteRegStr SHCTX "Software\Classes\Applications\${EXE}" "FriendlyAppName" "${PRODUCT}"
  WriteRegStr SHCTX "Software\Classes\Applications\${EXE}\SupportedTypes" ".bin" ""
  WriteRegStr SHCTX "Software\Classes\Applications\${EXE}\shell\open\command" "" '"$INSTDIR\${EXE}" "%1"'
  WriteRegStr SHCTX "Software\Classes\${PROGID}" "" "Лог проверки диска ZELK"
  WriteRegStr SHCTX "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\${EXE},0"
  WriteRegStr SHCTX "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\${EXE}" "%1"'
  WriteRegStr SHCTX "Software\Classes\.bin\OpenWithProgids" "${PROGID}" ""

  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallMode" "$MultiUser.InstallMode"
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "-un.Программа"
  Delete "$INSTDIR\${EXE}"
  Delete "$INSTDIR\zelkstat.exe"
  Delete "$INSTDIR\zelkscan.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"

  DeleteRegValue SHCTX "Software\Classes\.bin\OpenWithProgids" "${PROGID}"
  ; These two may be another program's too: removed only when nothing is left in them.
  !insertmacro DELETE_KEY_IF_EMPTY "Software\Classes\.bin\OpenWithProgids"
  !insertmacro DELETE_KEY_IF_EMPTY "Software\Classes\.bin"
  DeleteRegKey SHCTX "Software\Classes\${PROGID}"
  DeleteRegKey SHCTX "Software\Classes\Applications\${EXE}"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd

; Off unless ticked on the components page or given /PURGE.
Section /o "un.Удалить настройки программы" SEC_UN_SETTINGS
  DeleteRegKey HKCU "${SETTINGS_KEY}"
  DeleteRegKey /ifempty HKCU "Software\Orvo"
SectionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/PURGE" $R1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SEC_UN_SETTINGS}
  ${EndIf}
FunctionEnd
