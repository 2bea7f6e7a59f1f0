#!/usr/bin/env bash
# Builds quorle (Release) if needed and runs it with the given parameters:
#   scripts/quorle.sh /R /D < names.txt
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" build
{
    cmake -S "$root" --preset release
    cmake --build "$root/build/release" -j "$(nproc)"
} >/dev/null
exec "$root/build/release/quorle" "$@"
