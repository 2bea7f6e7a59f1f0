#!/usr/bin/env bash
# Builds everything and runs every test suite; exits non-zero if any fails.
#   the Linux build: unit tests, the end-to-end table, the manual
#   the same tests built with AddressSanitizer and UBSan; 30 s of each fuzz target
#   the 32-bit Windows build: unit tests and the end-to-end table under Wine,
#     in code pages 932 and 1252
#   the two builds' orders side by side on word lists of many languages
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/install-deps.sh test
jobs="$(nproc)"

echo "== Linux: build and tests"
cmake --preset test
cmake --build --preset test -j "$jobs"
ctest --preset test

echo "== Linux: the tests again under AddressSanitizer and UBSan"
cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan

echo "== Linux: fuzzing, 30 seconds per target"
scripts/fuzz.sh

echo "== Windows (32-bit, under Wine): build and tests"
cmake --preset windows-test
cmake --build --preset windows-test -j "$jobs"
ctest --preset windows-test

echo "== The Linux order against the Windows order, on a sample of each word list"
python3 tests/order/order_distance.py --core --sample 20000 --check

echo "== All suites passed"
