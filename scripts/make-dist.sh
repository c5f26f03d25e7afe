#!/usr/bin/env bash
# Makes the release archive OUT_DIR/sspack-<version>.zip for authors on Windows: sspack.exe, the
# shipped installer.exe and impborl.dll, slideshow.scr (the picture saver engine), the authors'
# guide, and the sample's sources (its generated pictures included, with slideshow.scr as its
# engine) with a manifest that names the installer and library beside it and build.bat. Texts get
# Windows line ends.
# Usage: make-dist.sh HOST_BUILD WIN32_BUILD OUT_DIR
set -euo pipefail
host=$(cd "${1:?usage: make-dist.sh HOST_BUILD WIN32_BUILD OUT_DIR}" && pwd)
win32=$(cd "${2:?win32 build}" && pwd)
out=${3:?out dir}
root=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n 's/^FILEVERSION \([0-9]*\),\([0-9]*\),\([0-9]*\),.*/\1.\2.\3/p' "$root/src/installer/forms/installer.rc")
[ -n "$version" ] || { echo "make-dist.sh: no FILEVERSION in installer.rc" >&2; exit 1; }
name=sspack-$version
for file in "$win32/src/sspack/sspack.exe" "$win32/src/installer/installer.exe" "$win32/src/dcl/dll/impborl.dll" \
            "$win32/src/engine/slideshow.scr" "$host/src/sspack/sspack"; do
  [ -f "$file" ] || { echo "make-dist.sh: $file is missing; build first (make all)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/$name
mkdir -p "$stage/sample"
cp "$win32/src/sspack/sspack.exe" "$win32/src/installer/installer.exe" "$win32/src/dcl/dll/impborl.dll" \
  "$win32/src/engine/slideshow.scr" "$stage/"
crlf() { sed 's/\r*$/\r/' "$1" >"$2"; }
crlf "$root/samples/authors-guide.txt" "$stage/authors-guide.txt"

# The sample's content, with the pictures build-sample.sh generates.
"$root/samples/build-sample.sh" "$host/src/sspack/sspack" "$win32/src/installer/installer.exe" \
  "$win32/src/engine/slideshow.scr" "$win32/src/dcl/dll/impborl.dll" "$work/built/sample.exe" >/dev/null
content=$work/built/sample-content
for file in licence.txt readme.txt saver1.txt saver2.txt settings.ini data.toml; do
  crlf "$content/$file" "$stage/sample/$file"
done
cp "$content/splash.jpg" "$content/shore.jpg" "$content/reef.jpg" "$content/dusk.jpg" "$stage/sample/"
cp "$win32/src/engine/slideshow.scr" "$stage/sample/Tide Pool.scr"
{
  echo '# The "Tide Pool" sample: the installer program and the compression library beside sspack.exe.'
  echo 'stub = "../installer.exe"'
  sed -n '/^# The stub, the engine/!p' "$root/samples/sample.toml" | sed '1d'
  printf '\n[slot.compression_library]\nfile = "../impborl.dll"\n\n[slot.engine]\nfile = "Tide Pool.scr"\n'
} >"$work/sample.toml"
crlf "$work/sample.toml" "$stage/sample/sample.toml"
cat >"$work/build.bat" <<'BAT'
@echo off
rem Builds the sample installer "Tide Pool Setup.exe" with sspack.exe and checks it.
cd /d "%~dp0"
..\sspack.exe data --manifest data.toml -o saver.ssd
if errorlevel 1 exit /b 1
..\sspack.exe build sample.toml -o "Tide Pool Setup.exe"
if errorlevel 1 exit /b 1
..\sspack.exe verify "Tide Pool Setup.exe"
BAT
crlf "$work/build.bat" "$stage/sample/build.bat"

mkdir -p "$out"
archive=$(cd "$out" && pwd)/$name.zip
rm -f "$archive"
(cd "$work" && find "$name" -type f | sort >list && cmake -E tar cf "$archive" --format=zip --files-from=list)
echo "$archive"
