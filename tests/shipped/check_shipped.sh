#!/usr/bin/env bash
# Fails when a shipped file outgrows its limit, when impborl.dll imports anything but KERNEL32.dll
# (any other import means a runtime crept back in), or when the picture saver engine imports a
# library the first Windows 95 lacks, such as the C runtime msvcrt.dll.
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
windows95="ADVAPI32.dll GDI32.dll KERNEL32.dll ole32.dll SHELL32.dll USER32.dll"
engine_imports=$("$objdump" -p "$engine" | awk '/DLL Name:/ {print $3}')
foreign=
for dll in $engine_imports; do
  [[ " $windows95 " == *" $dll "* ]] || foreign="$foreign $dll"
done
if [ -z "$engine_imports" ] || [ -n "$foreign" ]; then
  echo "FAIL $(basename "$engine") imports:${foreign:- nothing readable} (Windows 95 has: $windows95)"
  status=1
else
  echo "ok   $(basename "$engine") imports only libraries Windows 95 has"
fi
exit $status
