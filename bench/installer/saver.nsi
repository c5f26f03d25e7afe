; The benchmark's peer: the install our quiet installer does, written for NSIS. The files are the
; ones our installer left in a clean prefix (SOURCE), so both end with the same system.
; makensis -DTARGET=amd64-unicode|x86-ansi -DUNICODE=true|false -DCOMPRESSOR=zlib|lzma
;          -DTITLE=... -DSOURCE=dir -DOUTPUT=file.exe [-DREADME]
Unicode ${UNICODE}
Target ${TARGET}
SetCompressor ${COMPRESSOR}
Name "${TITLE}"
OutFile "${OUTPUT}"
RequestExecutionLevel admin
ShowInstDetails nevershow

Section
  SetOutPath "$SYSDIR"
  File "/oname=${TITLE}.scr" "${SOURCE}/engine.scr"
  SetOutPath "$SYSDIR\${TITLE} dir"
  File "${SOURCE}/dir/*"
  GetFullPathName /SHORT $0 "$SYSDIR\${TITLE}.scr"
  WriteINIStr "$WINDIR\system.ini" boot SCRNSAVE.EXE $0
  WriteRegStr HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\${TITLE}" DisplayName "${TITLE}"
  WriteRegStr HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\${TITLE}" UninstallString "$SYSDIR\${TITLE}.scr /u"
!ifdef README
  ExecShell open "$SYSDIR\${TITLE} dir\readme.txt"
!endif
SectionEnd
