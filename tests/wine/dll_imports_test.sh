#!/usr/bin/env bash
# Packs the Windows zip into a scratch folder, unpacks it, and lists the DLLs each of its
# executables and DLLs imports: each must be in the zip or be one Windows itself ships.
# Usage: dll_imports_test.sh OBJDUMP PACKAGE-SCRIPT
set -euo pipefail
objdump=$1 package=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

zip=$(bash "$package" --zip-only "$work/out" | tail -1)
unzip -q "$zip" -d "$work/unzipped"
top=$(find "$work/unzipped" -mindepth 1 -maxdepth 1 -type d | head -1)

# Shipped with every Windows 10 and 11 (the C runtime msvcrt.dll among them).
system_dlls=" kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll oleaut32.dll
  imm32.dll winmm.dll version.dll setupapi.dll ws2_32.dll crypt32.dll bcrypt.dll secur32.dll
  shlwapi.dll msvcrt.dll comdlg32.dll dwmapi.dll uxtheme.dll normaliz.dll iphlpapi.dll
  wldap32.dll cfgmgr32.dll hid.dll ntdll.dll rpcrt4.dll "
system_dlls=" $(echo $system_dlls) "  # one space between names, none at a line's end

status=0
count=0
while IFS= read -r -d '' bin; do
  count=$((count + 1))
  name=${bin#"$top"/}
  while IFS= read -r dll; do
    lower=$(printf '%s' "$dll" | tr '[:upper:]' '[:lower:]')
    if [[ $system_dlls == *" $lower "* || $lower == api-ms-win-* ]]; then
      echo "$name: $dll (Windows)"
    elif [ -n "$(find "$top" -maxdepth 1 -iname "$dll" -print -quit)" ]; then
      echo "$name: $dll (in the zip)"
    else
      echo "$name: $dll is neither in the zip nor part of Windows"
      status=1
    fi
  done < <("$objdump" -p "$bin" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr -d '\r')
done < <(find "$top" -maxdepth 1 \( -iname '*.exe' -o -iname '*.dll' \) -print0)

if [ "$count" -eq 0 ]; then
  echo "no executables in $zip"
  exit 1
fi
exit $status
