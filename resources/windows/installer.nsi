; The installer of Plim/OS Discoverer for 64-bit Windows (NSIS 3). Built by
; resources/windows/CMakeLists.txt, which defines VERSION, FILES (the list
; of files to install and remove), ICON, PICTURE (the welcome and finish
; pages' picture), LICENSE and OUTFILE.
; Per machine, into Program Files; a Start-menu folder with the program and
; its manual; an uninstaller with its entry in "Apps & features"; and the
; firewall rules that let both programs receive the devices' replies on UDP
; port 10999 on private and domain networks. The finish page offers to start
; the program. Neither installing nor uninstalling goes on while the
; programs run: they ask to close them first. /S installs (and uninstalls)
; silently; there a running program ends it with status 2, nothing changed.
Unicode true
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "${FILES}"

!define PRODUCT "Plim/OS Discoverer"
; Folder and shortcut names cannot hold a slash.
!define FOLDER "Plim OS Discoverer"
!define MENU_FOLDER "$SMPROGRAMS\${FOLDER}"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\PlimDiscoverer"
; The installer's firewall rules, named apart from the rule the manual tells
; a user to make for a copy of his own ("Plim/OS Discoverer"), and removed
; only together with the installed program's path.
!define RULE_WINDOW "Plim/OS Discoverer (installed)"
!define RULE_CONSOLE "Plim/OS Discoverer command line (installed)"
; The names earlier installers gave their rules.
!define EARLIER_RULE_WINDOW "Plim/OS Discoverer"
!define EARLIER_RULE_CONSOLE "Plim/OS Discoverer (command line)"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${FOLDER}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "CompanyName" "Velmor"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Velmor"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${PICTURE}"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${PICTURE}"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; "Run Plim/OS Discoverer", ticked.
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION RunProgram
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "German"

LangString RUNNING ${LANG_ENGLISH} "${PRODUCT} is running (the window, or plim-discover in a command prompt). Close it, then choose Retry."
LangString RUNNING ${LANG_GERMAN} "${PRODUCT} läuft (das Fenster, oder plim-discover in einer Eingabeaufforderung). Schließen Sie es und wählen Sie dann Wiederholen."
LangString NOT_CLOSED ${LANG_ENGLISH} "${PRODUCT} is still running: nothing was changed."
LangString NOT_CLOSED ${LANG_GERMAN} "${PRODUCT} läuft noch: nichts wurde geändert."
; The manual's entry in the Start menu, and the manual it opens.
LangString MANUAL ${LANG_ENGLISH} "${FOLDER} manual"
LangString MANUAL ${LANG_GERMAN} "${FOLDER} Handbuch"
LangString MANUAL_LANGUAGE ${LANG_ENGLISH} "en"
LangString MANUAL_LANGUAGE ${LANG_GERMAN} "de"

; netsh's answer goes to the details list; a refusal does not stop the
; installation (the program then says that no device answered).
!macro DELETE_FIREWALL_RULE name program
  nsExec::ExecToLog '"$SYSDIR\netsh.exe" advfirewall firewall delete rule name="${name}" program="$INSTDIR\${program}"'
  Pop $0
!macroend
!macro FIREWALL_RULE name program
  !insertmacro DELETE_FIREWALL_RULE "${name}" "${program}"
  nsExec::ExecToLog '"$SYSDIR\netsh.exe" advfirewall firewall add rule name="${name}" dir=in action=allow program="$INSTDIR\${program}" protocol=UDP localport=10999 profile=private,domain'
  Pop $0
  DetailPrint "Firewall rule ${name}: $0"
!macroend

; A running program's file cannot be opened for writing: until neither is
; running, asks to close them, and on Cancel (or in silent mode) ends with
; status 2, nothing changed.
!macro WAIT_UNTIL_CLOSED un
Function ${un}WaitUntilClosed
  retry:
    IfFileExists "$INSTDIR\plim-discoverer.exe" 0 console
    ClearErrors
    FileOpen $0 "$INSTDIR\plim-discoverer.exe" a
    IfErrors running
    FileClose $0
  console:
    IfFileExists "$INSTDIR\plim-discover.exe" 0 closed
    ClearErrors
    FileOpen $0 "$INSTDIR\plim-discover.exe" a
    IfErrors running
    FileClose $0
  closed:
    Return
  running:
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(RUNNING)" /SD IDCANCEL IDRETRY retry
    DetailPrint "$(NOT_CLOSED)"
    SetErrorLevel 2
    Abort "$(NOT_CLOSED)"
FunctionEnd
!macroend
!insertmacro WAIT_UNTIL_CLOSED ""
!insertmacro WAIT_UNTIL_CLOSED "un."

; As the user who installs, not with the installer's administrator rights:
; Explorer starts it.
Function RunProgram
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\plim-discoverer.exe"'
FunctionEnd

Function .onInit
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetShellVarContext all
FunctionEnd

Section "Install"
  Call WaitUntilClosed
  !insertmacro PLIM_INSTALL_FILES
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The entry earlier installers put straight into the Start menu.
  Delete "$SMPROGRAMS\${FOLDER}.lnk"
  CreateDirectory "${MENU_FOLDER}"
  CreateShortcut "${MENU_FOLDER}\${FOLDER}.lnk" "$INSTDIR\plim-discoverer.exe"
  CreateShortcut "${MENU_FOLDER}\$(MANUAL).lnk" "$INSTDIR\manual\$(MANUAL_LANGUAGE)\manual.html"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Velmor"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\plim-discoverer.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0

  !insertmacro DELETE_FIREWALL_RULE "${EARLIER_RULE_WINDOW}" "plim-discoverer.exe"
  !insertmacro DELETE_FIREWALL_RULE "${EARLIER_RULE_CONSOLE}" "plim-discover.exe"
  !insertmacro FIREWALL_RULE "${RULE_WINDOW}" "plim-discoverer.exe"
  !insertmacro FIREWALL_RULE "${RULE_CONSOLE}" "plim-discover.exe"
SectionEnd

Section "Uninstall"
  Call un.WaitUntilClosed
  !insertmacro DELETE_FIREWALL_RULE "${RULE_WINDOW}" "plim-discoverer.exe"
  !insertmacro DELETE_FIREWALL_RULE "${RULE_CONSOLE}" "plim-discover.exe"
  !insertmacro DELETE_FIREWALL_RULE "${EARLIER_RULE_WINDOW}" "plim-discoverer.exe"
  !insertmacro DELETE_FIREWALL_RULE "${EARLIER_RULE_CONSOLE}" "plim-discover.exe"
  Delete "${MENU_FOLDER}\${FOLDER}.lnk"
  ; In whichever language it was installed.
  Delete "${MENU_FOLDER}\${FOLDER} manual.lnk"
  Delete "${MENU_FOLDER}\${FOLDER} Handbuch.lnk"
  RMDir "${MENU_FOLDER}"
  Delete "$SMPROGRAMS\${FOLDER}.lnk"
  !insertmacro PLIM_REMOVE_FILES
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
