#!/bin/bash
# Runs a Windows program under the project's Wine prefix, with the caller's locale:
#     LC_ALL=ja_JP.UTF-8 scripts/wine-run.sh build/windows-release/dist/quorle.exe /R
# The tests use it as their emulator; the end-to-end runner can take it as --program.
. "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
quorle_use_locales "${LC_ALL:-}" "${LC_CTYPE:-}" "${LC_MESSAGES:-}" "${LANG:-}"
exec wine "$@"
