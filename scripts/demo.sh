#!/usr/bin/env bash
# The demo: packs the sample saver "Tide Pool" into an installer around the shipped 32-bit build,
# lists and verifies it, then installs it quietly ("/q") under 32-bit Wine (through qemu-user on
# this machine) in a 32-bit prefix on a virtual display, and shows what it left behind: the engine,
# the data directory, system.ini, the uninstall entry, the exit code and a screenshot of the readme
# the installer opened. Then it resets the prefix and runs the installer with its window: screenshots
# of the window ready (plain, and the bitmap sample's licence layout), during the install and at
# the control panel question go to build/demo/*.png. Last, it installs the same installer quietly on
# 64-bit Windows 10 without a Flash Player (a 64-bit prefix that runs it through WoW64; the sample
# needs no player) and shows where the files and the two recorded paths are, that the prefix's
# 64-bit cmd finds them, and that no player was registered or placed. There the installed saver
# runs (screenshots of its show and of its preview), and its recorded uninstall command, run from
# the 64-bit cmd and answered Yes, removes it all. Then `sspack pictures` makes a second saver of a
# folder of photos the demo draws (one stored sideways with an EXIF orientation), which installs
# silently there, shows the portrait photo upright (screenshot) and goes with its quiet command.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build/demo
win32=$root/build/win32
sspack=$root/build/host/src/sspack/sspack
mkdir -p "$out"

echo "== packing the sample saver with the shipped 32-bit installer and impborl.dll"
bash "$root/samples/build-sample.sh" "$sspack" "$win32/src/installer/installer.exe" \
  "$win32/src/engine/slideshow.scr" "$win32/src/dcl/dll/impborl.dll" \
  "$out/Tide Pool Setup.exe"
"$sspack" list "$out/Tide Pool Setup.exe"

state=$out/wine
state64=$out/wine-wow64
player=$win32/testing/stand-ins/flash_player/flash_player_9_0_0.ocx
stop_sessions() {
  "$root/scripts/wine-session.sh" stop "$state"
  "$root/scripts/wine-session.sh" stop "$state64"
}
trap stop_sessions EXIT
"$root/scripts/wine-session.sh" start "$state" win32 "$player"
eval "$("$root/scripts/wine-session.sh" env "$state")"
# Every run starts from the pristine prefix, so the demo shows a first install.
"$WINESERVER" -k >/dev/null 2>&1 || true
rsync -a --delete "$state/template/" "$WINEPREFIX/"

sysdir=$WINEPREFIX/drive_c/windows/system32
temp=$(ls -d "$WINEPREFIX"/drive_c/users/*/Temp | grep -v /Public/ | head -n 1)

echo "== installing quietly: \"Tide Pool Setup.exe\" /q"
set +e
"$WINE" "$out/Tide Pool Setup.exe" /q
code=$?
set -e
echo "   exit code: $code (0 is success)"

echo "== the engine and the saver's data directory in the system directory:"
ls -l "$sysdir/Tide Pool.scr" | sed "s|$sysdir/|  |"
(cd "$sysdir/Tide Pool dir" && find . -type f | sort | sed 's|^\./|  Tide Pool dir/|')
echo "== system.ini [boot]:"
grep -i '^SCRNSAVE.EXE' "$WINEPREFIX/drive_c/windows/system.ini" | sed 's/^/  /'
echo "== uninstall entry:"
"$WINE" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tide Pool' 2>/dev/null \
  | tr -d '\r' | grep -v '^$' | sed 's/^/  /'

# The installer opened its readme through the shell; let Notepad draw, keep a picture, close it.
for _ in $(seq 50); do
  xwininfo -root -tree -display "$DISPLAY" 2>/dev/null | grep -q 'readme.txt - Notepad' && break
  sleep 0.2
done
sleep 1
xwd -root -display "$DISPLAY" | convert xwd:- "$out/readme-opened.png"
echo "== screenshot of the opened readme: $out/readme-opened.png"
"$WINE" taskkill /im notepad.exe >/dev/null 2>&1 || true

echo "== work directories left in TEMP:"
ls -d "$temp"/ZQF* 2>/dev/null | sed "s|$temp|  %TEMP%|" || echo "  none (removed)"
[ "$code" -eq 0 ]

echo "== the installer window (a fresh prefix, so the saver is new again)"
bash "$root/samples/build-sample.sh" "$sspack" "$win32/src/installer/installer.exe" \
  "$win32/src/engine/slideshow.scr" "$win32/src/dcl/dll/impborl.dll" \
  "$out/Tide Pool Setup (licence).exe" bitmap >/dev/null
"$WINESERVER" -k >/dev/null 2>&1 || true
rsync -a --delete "$state/template/" "$WINEPREFIX/"
driver=$win32/testing/demo/demo_driver.exe
winout="Z:${out//\//\\}"
"$WINE" "$driver" "$out/Tide Pool Setup.exe" "Install Screen Saver: Tide Pool" "$winout" \
  window-plain-ready.bmp install window-installing.bmp window-control-panel-question.bmp
# The install opened its readme; close it so that only the next window is on the screen.
"$WINE" taskkill /im notepad.exe >/dev/null 2>&1 || true
"$WINE" "$driver" "$out/Tide Pool Setup (licence).exe" "Install Screen Saver: Tide Pool" "$winout" \
  window-licence-ready.bmp
"$WINE" taskkill /im notepad.exe >/dev/null 2>&1 || true
echo "== the movie splash on a machine without a player: the carried setup installs the stand-in player"
bash "$root/samples/build-sample.sh" "$sspack" "$win32/src/installer/installer.exe" \
  "$win32/testing/stand-ins/engine/saver_engine.scr" "$win32/src/dcl/dll/impborl.dll" \
  "$out/Tide Pool Setup (movie).exe" movie "$win32/testing/stand-ins/flash_setup/flashax7.exe" >/dev/null
"$WINESERVER" -k >/dev/null 2>&1 || true
rsync -a --delete "$state/template/" "$WINEPREFIX/"
"$WINE" reg delete 'HKCR\CLSID\{D27CDB6E-AE6D-11cf-96B8-444553540000}' /f >/dev/null 2>&1
rm -rf "$sysdir/Macromed"
# The stand-in setup's closing prompt is left out, so that the screenshot shows the movie alone.
FLASH_SETUP_NO_PROMPT=1 "$WINE" "$driver" "$out/Tide Pool Setup (movie).exe" "Install Screen Saver: Tide Pool" \
  "$winout" window-movie-playing.bmp
echo "   player installed by the carried setup:"
ls -l "$sysdir/Macromed/Flash/Flash.ocx" | sed "s|$sysdir/|  |"
"$WINE" reg query 'HKCR\CLSID\{D27CDB6E-AE6D-11cf-96B8-444553540000}\InprocServer32' 2>/dev/null \
  | tr -d '\r' | grep -v '^$' | sed 's/^/  /'
for shot in window-plain-ready window-licence-ready window-installing window-control-panel-question \
  window-movie-playing; do
  convert "$out/$shot.bmp" "$out/$shot.png" && rm -f "$out/$shot.bmp"
  echo "   $out/$shot.png"
done

echo "== 64-bit Windows 10 as it ships today, without a Flash Player: the same installer, quietly,"
echo "   run through WoW64 in a 64-bit prefix (the sample needs no player)"
"$root/scripts/wine-session.sh" start "$state64" wow64 "$player"
(
  eval "$("$root/scripts/wine-session.sh" env "$state64")"
  "$WINESERVER" -k >/dev/null 2>&1 || true
  rsync -a --delete "$state64/template/" "$WINEPREFIX/"
  "$WINE64" reg add 'HKCU\Software\Wine' /v Version /d win10 /f >/dev/null
  windows=$WINEPREFIX/drive_c/windows
  player_key='HKCR\CLSID\{D27CDB6E-AE6D-11cf-96B8-444553540000}'
  for view in /reg:32 /reg:64; do "$WINE64" reg delete "$player_key" $view /f >/dev/null 2>&1 || true; done
  rm -rf "$windows/syswow64/Macromed" "$windows/system32/Macromed"
  show_player() {
    for view in 32 64; do
      if "$WINE64" reg query "$player_key\InprocServer32" /reg:$view >/dev/null 2>&1; then
        echo "   Flash Player control registered in the $view-bit view"
      else
        echo "   no Flash Player control registered in the $view-bit view"
      fi
    done
    echo "   player folders (Macromed) in syswow64 and system32: $(ls -d "$windows"/sys*/Macromed 2>/dev/null | wc -l)"
  }
  echo "== before: the machine has no Flash Player"
  show_player
  set +e
  started=$(date +%s)
  "$WINE" "$out/Tide Pool Setup.exe" /q
  code=$?
  set -e
  echo "   exit code: $code (0 is success), after $(( $(date +%s) - started )) s"
  echo "== the engine and the data directory, in SysWOW64 (the 32-bit system directory):"
  ls -l "$windows/syswow64/Tide Pool.scr" | sed "s|$windows/|  C:/windows/|"
  (cd "$windows/syswow64/Tide Pool dir" && find . -type f | sort | sed 's|^\./|  C:/windows/syswow64/Tide Pool dir/|')
  echo "   in system32 (64-bit programs' system directory): $(ls "$windows/system32" | grep -ci '^tide pool') entries of the saver"
  screensaver=$(grep -i '^SCRNSAVE.EXE=' "$windows/system.ini" | cut -d= -f2- | tr -d '\r')
  echo "== system.ini [boot] SCRNSAVE.EXE=$screensaver"
  echo "== uninstall entry, in the 32-bit view of the registry:"
  "$WINE64" reg query 'HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\Tide Pool' 2>/dev/null \
    | tr -d '\r' | grep -v '^$' | sed 's/^/  /'
  uninstall=$("$WINE64" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tide Pool' \
    /v UninstallString /reg:32 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ *//p')
  # The logon process and the control panel are 64-bit programs: ask the prefix's 64-bit cmd.
  printf '@echo off\r\nif exist "%s" (echo   found by the 64-bit cmd: %s) else (echo   NOT found by the 64-bit cmd: %s)\r\n' \
    "$screensaver" "$screensaver" "$screensaver" "${uninstall% /u}" "${uninstall% /u}" "${uninstall% /u}" \
    >"$WINEPREFIX/drive_c/check.bat"
  "$WINE64" cmd /c 'C:\check.bat' >"$out/wow64-check.txt" 2>/dev/null
  tr -d '\r' <"$out/wow64-check.txt"
  echo "== after: still no Flash Player; the install registered and placed none"
  show_player
  "$WINE64" taskkill /im notepad.exe >/dev/null 2>&1 || true
  [ "$code" -eq 0 ]

  saver='C:\windows\syswow64\Tide Pool.scr'
  hands=$win32/testing/demo/saver_demo.exe
  echo "== the saver running (/s) with the sample's pictures, ended by a key"
  "$WINE" "$hands" show "$saver" "$winout\\saver-running.bmp"
  echo "== its preview (/p) inside a small parent window, ended with the window"
  "$WINE" "$hands" preview "$saver" "$winout\\saver-preview.bmp"
  echo "== the uninstall, run as recorded ($uninstall) from the 64-bit cmd, answered Yes"
  "$WINE" "$hands" answer "Tide Pool" "$winout\\uninstall-question.bmp" "$winout\\uninstall-done.bmp" &
  answering=$!
  # cmd needs the recorded path quoted where it holds a space; the control panel starts it as is.
  printf '@echo off\r\n"%s" /u\r\necho    exit code %%errorlevel%% (0: removed, 3010: removed, the engine at the next restart)\r\n' \
    "${uninstall% /u}" >"$WINEPREFIX/drive_c/uninstall.bat"
  # cmd ends with the uninstall's code, which the batch has printed: 3010 is not a failure here.
  { "$WINE64" cmd /c 'C:\uninstall.bat' || true; } | tr -d '\r'

  wait "$answering"
  # The running engine renames itself before it marks itself for deletion at the restart, so that
  # a reinstall before the restart keeps its own engine.
  removed_engines() { ls "$windows/syswow64" "$windows/system32" | grep -ci '^~slideshow-removed-.*\.tmp$' || true; }
  left_of_saver() {
    echo "   in syswow64 and system32: $(ls "$windows/syswow64" "$windows/system32" | grep -ci '^tide pool') entries of the saver, $(removed_engines) renamed engine waiting for the restart"
    grep -qi '^SCRNSAVE.EXE=' "$windows/system.ini" && echo "   SCRNSAVE.EXE still set" || echo "   no SCRNSAVE.EXE setting"
    for view in 32 64; do
      if "$WINE64" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tide Pool' /reg:$view >/dev/null 2>&1; then
        echo "   uninstall entry still in the $view-bit view"
      else
        echo "   no uninstall entry in the $view-bit view"
      fi
    done
  }
  echo "== after the uninstall:"
  left_of_saver
  if [ "$(removed_engines)" != 0 ] || [ -e "$windows/syswow64/Tide Pool.scr" ]; then
    echo "== the engine was running and goes at the next restart; restarting the prefix (wineboot -r):"
    "$WINE64" wineboot -r >/dev/null 2>&1
    left_of_saver
  fi
  [ ! -e "$windows/syswow64/Tide Pool.scr" ] && [ ! -e "$windows/syswow64/Tide Pool dir" ] && [ "$(removed_engines)" = 0 ]

  echo "== a picture saver in one step: sspack pictures on a folder of photos"
  # Three photos as a camera leaves them: a wide one, a square one, and a portrait one stored
  # lying on its side with the EXIF orientation 6 that tells viewers to turn it upright. The
  # portrait photo has an orange sky at the top with a white arrow pointing up, so that upright is
  # plain to see.
  photos="$out/photos/Rock Pools"
  rm -rf "$out/photos" && mkdir -p "$photos"
  convert -size 1200x1800 xc:'#2a9d8f' -fill '#f4a261' -draw 'rectangle 0,0 1199,599' \
    -fill white -draw 'polygon 600,60 920,420 720,420 720,560 480,560 480,420 280,420' "$out/photos/upright.png"
  convert "$out/photos/upright.png" -rotate -90 -quality 92 "$out/photos/sideways.jpg"
  python3 "$root/tests/fixtures/add_exif_orientation.py" "$out/photos/sideways.jpg" 6 II "$photos/1 cliff top.jpg"
  convert -size 4000x2600 gradient:'#90e0ef-#03045e' -quality 92 "$photos/2 open sea.jpg"
  convert -size 1600x1600 plasma:'#e9c46a-#264653' -seed 7 -quality 92 "$photos/3 rock pool.jpg"
  rm -f "$out/photos/upright.png" "$out/photos/sideways.jpg"
  echo "   $(ls "$photos" | wc -l) photos, $(du -cb "$photos"/* | tail -n 1 | cut -f1) bytes; \"1 cliff top.jpg\" is stored sideways (EXIF orientation 6)"
  "$sspack" pictures "$photos" --order name --seconds 6 -o "$out/Rock Pools Setup.exe"
  echo "== installing it silently on the same Windows 10: \"Rock Pools Setup.exe\" /silent /log=..."
  "$WINE" "$out/Rock Pools Setup.exe" /silent '/log=C:\rock-pools.log'
  echo "   the log, as a program reads it (time, run id, event):"
  sed -n '1,7p;$p' "$WINEPREFIX/drive_c/rock-pools.log" | tr -d '\r' | sed 's/^/   /'
  echo "== its entry in the list of installed programs (32-bit view):"
  "$WINE64" reg query 'HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\Rock Pools' 2>/dev/null \
    | tr -d '\r' | grep -v '^$' | sed 's/^/  /'
  echo "== the show starts with the portrait photo, upright: $out/pictures-portrait-upright.png"
  "$WINE" "$hands" show 'C:\windows\syswow64\Rock Pools.scr' "$winout\\pictures-portrait-upright.bmp"
  quiet=$("$WINE64" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Rock Pools' \
    /v QuietUninstallString /reg:32 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ *//p')
  echo "== removed with its QuietUninstallString ($quiet) from the 64-bit cmd"
  printf '@echo off\r\n%s\r\necho    exit code %%errorlevel%%\r\n' "$quiet" >"$WINEPREFIX/drive_c/quiet.bat"
  { "$WINE64" cmd /c 'C:\quiet.bat' || true; } | tr -d '\r'
  [ ! -e "$windows/syswow64/Rock Pools dir" ]
)
for shot in saver-running saver-preview uninstall-question uninstall-done pictures-portrait-upright; do
  convert "$out/$shot.bmp" "$out/$shot.png" && rm -f "$out/$shot.bmp"
  echo "   $out/$shot.png"
done
