#!/bin/bash
# Runs a Windows program under the project's Wine prefix, with the caller's locale:
#     LC_ALL=ja_JP.UTF-8 scripts/wine-run.sh build/windows-release/dist/quorle.exe /R
# The tests use it as their emulator; the end-to-end runner can take it as --program.
. "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
requested="${LC_ALL:-${LC_CTYPE:-${LANG:-}}}"
if [ -n "$quorle_ja_locpath" ] && [ "$requested" = ja_JP.UTF-8 ]; then
    export LOCPATH="$quorle_ja_locpath"
fi
exec wine "$@"
