#!/usr/bin/env bash
# Builds everything and runs every test suite; exits non-zero if any fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/install-deps.sh test

echo "== Linux build and tests"
cmake --preset test
cmake --build --preset test -j "$(nproc)"
ctest --preset test

echo "== The tests again under AddressSanitizer and UBSan"
cmake --preset asan
cmake --build --preset asan -j "$(nproc)"
ctest --preset asan

echo "== Fuzzing, 30 seconds per target"
scripts/fuzz.sh
