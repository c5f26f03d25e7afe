#!/usr/bin/env bash
# Fails when a shipped file outgrows its limit, when impborl.dll imports anything but KERNEL32.dll
# (any other import means a runtime crept back in), or when the installer or the picture saver
# engine imports a function the first Windows 95 lacks (the C runtime msvcrt.dll among them).
# Usage: check_shipped.sh OBJDUMP STUB STUB_LIMIT LIBRARY LIBRARY_LIMIT ENGINE ENGINE_LIMIT
#        (limits in bytes)
set -euo pipefail
objdump=$1 stub=$2 stub_limit=$3 library=$4 library_limit=$5 engine=$6 engine_limit=$7
status=0

check_size() {
  local file=$1 limit=$2 size
  size=$(stat -c %s "$file")
  if [ "$size" -gt "$limit" ]; then
    echo "FAIL $(basename "$file"): $size bytes, limit $limit"
    status=1
  else
    echo "ok   $(basename "$file"): $size bytes, limit $limit ($((limit - size)) to spare)"
  fi
}

check_size "$stub" "$stub_limit"
check_size "$library" "$library_limit"
check_size "$engine" "$engine_limit"

imports=$("$objdump" -p "$library" | awk '/DLL Name:/ {print $3}' | sort -u | tr '\n' ' ')
if [ "$imports" != "KERNEL32.dll " ]; then
  echo "FAIL $(basename "$library") imports: ${imports:-nothing readable}(only KERNEL32.dll allowed)"
  status=1
else
  echo "ok   $(basename "$library") imports only KERNEL32.dll"
fi
# Every function the installer and the engine import must be one the first Windows 95 exports: the
# first that is not is named.
windows95_list=$(dirname "$0")/windows95_imports.txt
imported_functions() {
  "$objdump" -p "$1" | awk '/DLL Name:/ {dll = toupper($3); next} /^$/ {dll = ""}
                            dll && $1 ~ /^[0-9a-f]+$/ && NF == 3 {print dll, $3}'
}
for program in "$stub" "$engine"; do
  functions=$(imported_functions "$program")
  missing=$(grep -vxF -f <(grep -v '^#' "$windows95_list") <<<"$functions" | head -n 1 || true)
  if [ -z "$functions" ]; then
    echo "FAIL $(basename "$program"): no import list readable"
    status=1
  elif [ -n "$missing" ]; then
    echo "FAIL $(basename "$program") imports $missing, which the first Windows 95 lacks (or add it to $(basename "$windows95_list") once checked)"
    status=1
  else
    echo "ok   $(basename "$program") imports $(wc -l <<<"$functions") functions, each one the first Windows 95 has"
  fi
done
exit $status
