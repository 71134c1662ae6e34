#!/bin/sh
# A Windows program of the build needs nothing that Windows does not bring: every DLL it imports
# is one of the system's own (names compared without regard to case, as Windows does).
#   imports_test.sh OBJDUMP PROGRAM
set -eu
system="ADVAPI32.DLL COMCTL32.DLL GDI32.DLL KERNEL32.DLL MSVCRT.DLL SETUPAPI.DLL USER32.DLL
  VERSION.DLL WS2_32.DLL"
imports=$("$1" -p "$2" | sed -n 's/^[[:space:]]*DLL Name: //p')
[ -n "$imports" ] || { echo "$0: no imports read from $2" >&2; exit 1; }
echo "$2 imports:" $imports
status=0
for dll in $imports; do
  case " $(echo $system) " in
    *" $(echo "$dll" | tr '[:lower:]' '[:upper:]') "*) ;;
    *) echo "$0: $dll is not one of the system DLLs above" >&2; status=1 ;;
  esac
done
exit $status
