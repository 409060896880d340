; The per-user Windows installer, built by scripts/package_windows.sh with Debian's makensis:
;   makensis -DVERSION=1.2.3 -DSTAGE=<installed layout> -DICON=<.ico> -DFILES=<files.nsh>
;            -DUNFILES=<unfiles.nsh> -DOUTFILE=<setup.exe> installer.nsi
; (files.nsh and unfiles.nsh list every file of STAGE, to install and to remove).
; No administrator rights: everything goes into the user's profile and HKCU. The layout
; (programs in bin\, shipped data in share\cockpit-instruments\) makes the programs keep
; their settings in %APPDATA% and their nav data in %LOCALAPPDATA%, as installed copies do.
;
; Silent use:  setup.exe /S [/D=C:\folder]           install (/D= must come last)
;              uninstall.exe /S [/REMOVESETTINGS]     remove; settings only when asked

Unicode true
; A 64-bit installer for 64-bit programs (and Wine prefixes without 32-bit support).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!define PRODUCT "Cockpit instruments"
!define PUBLISHER "The cockpit instruments developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\CockpitInstruments"
!define MENU "$SMPROGRAMS\${PRODUCT}"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}. MIT licence."

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\bin\Demo flight on both.cmd"
!define MUI_FINISHPAGE_RUN_TEXT "Start the demo flight on both instruments"
!define MUI_FINISHPAGE_RUN_NOTCHECKED
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README-windows.txt"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!define MUI_COMPONENTSPAGE_TEXT_TOP "The programs are removed. Tick the box below to remove your settings and the downloaded map data as well."
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

Section "Programs" SecPrograms
  SectionIn RO
  !include "${FILES}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The shortcuts start in bin\, where the programs are.
  SetOutPath "$INSTDIR\bin"
  CreateDirectory "${MENU}"
  CreateShortcut "${MENU}\PelionPFD (window).lnk" "$INSTDIR\bin\PelionPFD.exe" "--windowed" \
    "$INSTDIR\bin\PelionPFD.exe" 0 SW_SHOWNORMAL "" "The portrait primary flight display in a window"
  CreateShortcut "${MENU}\Standby instrument.lnk" "$INSTDIR\bin\VantrelOstra.exe" "--windowed" \
    "$INSTDIR\bin\VantrelOstra.exe" 0 SW_SHOWNORMAL "" "The VantrelOstra standby instrument in a window"
  CreateShortcut "${MENU}\Demo flight on both.lnk" "$INSTDIR\bin\Demo flight on both.cmd" "" \
    "$INSTDIR\bin\sim-bridge.exe" 0 SW_SHOWMINIMIZED "" "Both instruments fed by a demonstration flight"
  CreateShortcut "${MENU}\README.lnk" "$INSTDIR\README-windows.txt"

  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\bin\PelionPFD.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Only what the installer put there goes: a folder chosen with /D= may hold other files.
Section "un.Programs" UnSecPrograms
  SectionIn RO
  Delete "${MENU}\PelionPFD (window).lnk"
  Delete "${MENU}\Standby instrument.lnk"
  Delete "${MENU}\Demo flight on both.lnk"
  Delete "${MENU}\README.lnk"
  RMDir "${MENU}"
  !include "${UNFILES}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

; Where an installed copy keeps what it writes (platform/paths.cpp): the settings in
; %APPDATA%\<program>, the nav data in %LOCALAPPDATA%\<program>.
Section /o "un.Settings and downloaded map data" UnSecSettings
  RMDir /r "$APPDATA\VantrelOstra"
  RMDir /r "$APPDATA\PelionPFD"
  RMDir /r "$LOCALAPPDATA\VantrelOstra"
  RMDir /r "$LOCALAPPDATA\PelionPFD"
SectionEnd

Function un.onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVESETTINGS" $1
  IfErrors +2
  SectionSetFlags ${UnSecSettings} ${SF_SELECTED}
FunctionEnd
