; The Windows installer: puts the VST 3 bundle where 64-bit hosts look for it
; (%CommonProgramFiles%\VST3\Cranzel.vst3) and the CLAP folder where CLAP hosts look
; (%CommonProgramFiles%\CLAP\Cranzel\Cranzel.clap), registers an uninstaller in Windows' list
; of installed programs, replaces an installed earlier version in place, and tells the
; user when the Microsoft Edge WebView2 Runtime that the editor needs is missing (the
; installation goes on: the sound works without it). /S installs and uninstalls
; silently.
;
; Built by packaging/windows-packages.sh, which defines:
;   VERSION, VERSION_QUAD   1.2.3 and 1.2.3.0
;   PRODUCT, VENDOR, COPYRIGHT
;   STAGE                   a folder holding <PRODUCT>.vst3, <PRODUCT> (CLAP) and LICENSE.txt
;   FILES                   an include of SetOutPath/File lines that installs both
;   OUTFILE                 the installer to write

Unicode true
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include FileFunc.nsh
!include LogicLib.nsh
!include MUI2.nsh
!include x64.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define BUNDLE_DIR "$COMMONFILES64\VST3\${PRODUCT}.vst3"
!define CLAP_DIR "$COMMONFILES64\CLAP\${PRODUCT}"
; The runtime's client key: per machine (a 32-bit program's key on 64-bit Windows),
; and per user.
!define WEBVIEW2_CLIENT "Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"
!define WEBVIEW2_URL "https://developer.microsoft.com/microsoft-edge/webview2/"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
; The uninstaller and the licence; the bundle itself goes to BUNDLE_DIR.
InstallDir "$PROGRAMFILES64\${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION_QUAD}"
VIFileVersion "${VERSION_QUAD}"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${VENDOR}"
VIAddVersionKey "LegalCopyright" "${COPYRIGHT}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"

!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "This installs ${PRODUCT} ${VERSION}, a VST 3 and CLAP audio effect, for every 64-bit VST 3 and CLAP host on this computer.$\r$\n$\r$\nPlease close your music programs before you go on, so that an earlier version can be replaced."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "${PRODUCT} is installed in $COMMONFILES64\VST3 and $COMMONFILES64\CLAP. Let your host scan for new plug-ins to find it."
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} is a plug-in for 64-bit Windows." /SD IDOK
    Abort
  ${EndIf}
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "admin"
    MessageBox MB_OK|MB_ICONSTOP "Installing ${PRODUCT} needs administrator rights: the VST 3 folder belongs to every user of this computer." /SD IDOK
    SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
    Quit
  ${EndIf}
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

; Says when neither the machine nor the user has the WebView2 Runtime ("pv" is its
; version; empty or 0.0.0.0 when it is missing or was removed).
Function CheckWebView2Runtime
  ReadRegStr $0 HKLM "SOFTWARE\WOW6432Node\${WEBVIEW2_CLIENT}" "pv"
  ${If} $0 == ""
  ${OrIf} $0 == "0.0.0.0"
    ReadRegStr $0 HKCU "Software\${WEBVIEW2_CLIENT}" "pv"
  ${EndIf}
  ${If} $0 == ""
  ${OrIf} $0 == "0.0.0.0"
    DetailPrint "The Microsoft Edge WebView2 Runtime is not installed."
    MessageBox MB_OK|MB_ICONINFORMATION "${PRODUCT} is installed, and its sound works as it is.$\r$\n$\r$\nIts editor needs the Microsoft Edge WebView2 Runtime, which is not installed on this computer. Microsoft offers it at ${WEBVIEW2_URL} (the Evergreen Runtime). Install it to see the editor." /SD IDOK
  ${Else}
    DetailPrint "Microsoft Edge WebView2 Runtime $0 found."
  ${EndIf}
FunctionEnd

Section "${PRODUCT}"
  ${DisableX64FSRedirection}
  ; An earlier version's bundles go first: nothing of them outlives the upgrade.
  RMDir /r "${BUNDLE_DIR}"
  RMDir /r "${CLAP_DIR}"
  !include "${FILES}"

  SetOutPath "$INSTDIR"
  File "/oname=LICENSE.txt" "${STAGE}/LICENSE.txt"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  ${GetSize} "${BUNDLE_DIR}" "/S=0K" $0 $1 $2
  ${GetSize} "$INSTDIR" "/S=0K" $1 $2 $3
  IntOp $0 $0 + $1
  ${GetSize} "${CLAP_DIR}" "/S=0K" $1 $2 $3
  IntOp $0 $0 + $1
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${VENDOR}"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "${BUNDLE_DIR}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

  Call CheckWebView2Runtime
SectionEnd

Section "Uninstall"
  ${DisableX64FSRedirection}
  RMDir /r "${BUNDLE_DIR}"
  RMDir /r "${CLAP_DIR}"
  ; The VST 3 and CLAP folders themselves only when nothing else is left in them.
  RMDir "$COMMONFILES64\VST3"
  RMDir "$COMMONFILES64\CLAP"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
