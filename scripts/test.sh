#!/usr/bin/env bash
# Builds everything and runs every test suite; exits non-zero if any fails.
#   the Linux build: unit tests, the end-to-end table, the manual, the Debian
#     package unpacked and run, and lintian on it (any tag not overridden fails)
#   the same tests built with AddressSanitizer and UBSan; 30 s of each fuzz target
#   the unit tests and a many-threaded sort built with ThreadSanitizer
#   the 32-bit Windows build: unit tests and the end-to-end table under Wine,
#     in code pages 932 and 1252
#   the two builds' orders side by side on word lists of many languages, on real
#     text lines of as many, and on every character of the ANSI code pages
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

echo "== Linux: the unit tests and a sort of many lines under ThreadSanitizer"
cmake --preset tsan
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan
# Enough lines that every step of the sort runs on all the workers; read from a
# file and from a pipe, and the same bytes as the plain build's.
tsan_work="$(mktemp -d)"
trap 'rm -rf "$tsan_work"' EXIT
python3 -c '
import random, sys
r = random.Random(7)
words = ["apple", "Pear", "zebra", "\u00e9mile", "Zo\u00eb", "stra\u00dfe", "co-op", "coop", "", " x"]
sys.stdout.buffer.write("".join(r.choice(words) + str(r.randrange(100000)) + r.choice(words)
                                + "\n" for _ in range(400000)).encode())' >"$tsan_work/lines.txt"
for build in test tsan; do
    LC_ALL=C.UTF-8 TSAN_OPTIONS=halt_on_error=1:exitcode=86 \
        "build/$build/quorle" "/I$tsan_work/lines.txt" >"$tsan_work/$build-file.txt"
    LC_ALL=C.UTF-8 TSAN_OPTIONS=halt_on_error=1:exitcode=86 \
        "build/$build/quorle" /R <"$tsan_work/lines.txt" >"$tsan_work/$build-pipe.txt"
done
cmp "$tsan_work/test-file.txt" "$tsan_work/tsan-file.txt"
cmp "$tsan_work/test-pipe.txt" "$tsan_work/tsan-pipe.txt"

echo "== Linux: fuzzing, 30 seconds per target"
scripts/fuzz.sh

echo "== Windows (32-bit, under Wine): build and tests"
cmake --preset windows-test
cmake --build --preset windows-test -j "$jobs"
ctest --preset windows-test

scripts/order-check.sh --built

echo "== All suites passed"
