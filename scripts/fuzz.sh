#!/usr/bin/env bash
# Builds the fuzz targets and runs each for a bounded time, all at once; fails on
# any finding (a crash, a failed property, a leak, a hang).
#   scripts/fuzz.sh          30 seconds per target, as the test suite runs it
#   scripts/fuzz.sh 600      a longer search
# The seed corpus in tests/fuzz/corpus/ is copied first, so the repository stays as
# it is; an input that shows a fault is kept in build/fuzz/findings/, and
# `build/fuzz/fuzz_TARGET FILE` (with the run's LC_ALL) replays it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
seconds="${1:-30}"
scripts/install-deps.sh test

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if command -v llvm-symbolizer-14 >/dev/null; then
    export ASAN_SYMBOLIZER_PATH="$(command -v llvm-symbolizer-14)"
fi

# Each run: a name, its target, and the locale it runs under. The code set is read
# once per process, so the ordering and the switches run once for each code set;
# the targets for the code sets ICU's converters decode set their locale themselves.
runs=(
    "standard_input standard_input C.UTF-8"
    "file_text file_text C.UTF-8"
    "switches switches C.UTF-8"
    "switches_sjis switches ja_JP.SJIS"
    "line_order line_order C.UTF-8"
    "line_order_sjis line_order ja_JP.SJIS"
    "line_order_latin1 line_order_latin1 de_DE.ISO-8859-1"
    "line_order_euc_jp line_order_euc_jp ja_JP.EUC-JP"
    "line_order_latin9 line_order_latin9 fr_FR.ISO-8859-15"
    "line_order_koi8r line_order_koi8r ru_RU.KOI8-R"
    "line_order_gb18030 line_order_gb18030 zh_CN.GB18030"
    "line_order_big5 line_order_big5 zh_TW.BIG5"
    "line_order_cp949 line_order_cp949 ko_KR.CP949"
    "line_order_cp1250 line_order_cp1250 pl_PL.CP1250"
    "line_order_cp1251 line_order_cp1251 ru_RU.CP1251"
    "line_order_cp1252 line_order_cp1252 en_US.CP1252"
    "line_order_cp1253 line_order_cp1253 el_GR.CP1253"
    "line_order_cp1254 line_order_cp1254 tr_TR.CP1254"
    "line_order_cp1255 line_order_cp1255 he_IL.CP1255"
    "line_order_cp1256 line_order_cp1256 ar_SA.CP1256"
    "line_order_cp1257 line_order_cp1257 lt_LT.CP1257"
    "line_order_cp1258 line_order_cp1258 vi_VN.CP1258"
    "partition partition C.UTF-8"
    "quicksort quicksort C.UTF-8"
)
pids=()
for run in "${runs[@]}"; do
    read -r name target locale <<<"$run"
    mkdir -p "$work/$name/corpus" "$work/$name/findings"
    cp tests/fuzz/corpus/"$target"/* "$work/$name/corpus/"
    LC_ALL="$locale" "build/fuzz/fuzz_$target" "$work/$name/corpus" \
        -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$work/$name/findings/" >"$work/$name/log" 2>&1 &
    pids+=($!)
done

failed=0
for i in "${!runs[@]}"; do
    read -r name target locale <<<"${runs[$i]}"
    if wait "${pids[$i]}"; then
        runs_done="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$name/log" | grep -o '[0-9]*$' || true)"
        echo "fuzz $name (LC_ALL=$locale): ${runs_done:-?} inputs, no finding"
    else
        failed=1
        echo "FUZZ FINDING in $name (LC_ALL=$locale):"
        tail -n 60 "$work/$name/log"
        mkdir -p build/fuzz/findings
        cp "$work/$name/findings/"* build/fuzz/findings/ 2>/dev/null || true
        echo "kept in build/fuzz/findings/: $(ls "$work/$name/findings/")"
    fi
done
exit "$failed"
