#!/usr/bin/env bash
# Times quorle against the system's line sorters on generated corpora and prints
# the ratios beside their targets. A benchmark, not a test: a missed target is
# reported, never an error. Exits non-zero only when the benchmark itself breaks
# (a tool fails, or some tool's output is not a reordering of its input).
#
#   bench/run.sh            full run, about 8 minutes on 15 cores
#   bench/run.sh --quick    smaller corpora and fewer rounds, about a minute
#   bench/run.sh --baseline=PATH   also times the quorle at PATH in every round
#                           beside the one built here, for a before and after
#
# Everything it makes goes to bench/out/.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
out=$here/out

quick=0
baseline=
for arg in "$@"; do
    case $arg in
    --quick) quick=1 ;;
    --baseline=*) baseline=$(realpath "${arg#--baseline=}") ;;
    -h | --help)
        sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'
        exit 0
        ;;
    *)
        echo "run.sh: unknown argument '$arg' (try --help)" >&2
        exit 2
        ;;
    esac
done

say() { printf '\n== %s\n' "$*"; }

# --- Packages -----------------------------------------------------------------
say "Checking packages"
packages=(wamerican wfrench wngerman skkdic rust-coreutils gnuplot-nox locales
    python3 cmake g++ make libicu-dev)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    if ((EUID != 0)); then
        echo "run.sh: missing packages, run as root to install them: ${missing[*]}" >&2
        exit 1
    fi
    echo "installing: ${missing[*]}"
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi

# GNU sort needs the locales compiled; quorle only reads their names.
for loc in en_US ja_JP; do
    if ! locale -a | grep -qix "$loc.utf8"; then
        if ((EUID != 0)); then
            echo "run.sh: locale $loc.UTF-8 missing, run as root to generate it" >&2
            exit 1
        fi
        echo "generating locale $loc.UTF-8"
        localedef -i "$loc" -f UTF-8 "$loc.UTF-8"
    fi
done

gnu_sort=$(command -v sort)
if ! "$gnu_sort" --version | head -1 | grep -q 'GNU coreutils'; then
    echo "run.sh: $gnu_sort is not GNU sort" >&2
    exit 1
fi
# The package installs a multi-call binary; its sort link is named after the tool.
rust_sort=$(dpkg -L rust-coreutils | grep -E '/coreutils/sort$' | head -1 || true)
if [[ -n $rust_sort && -x $rust_sort ]]; then
    rust_sort_cmd=$rust_sort
else
    rust_multi=$(dpkg -L rust-coreutils | grep -E '/bin/coreutils$' | head -1 || true)
    [[ -n $rust_multi && -x $rust_multi ]] || {
        echo "run.sh: no sort in package rust-coreutils" >&2
        exit 1
    }
    rust_sort_cmd="$rust_multi sort"
fi
echo "GNU sort:  $gnu_sort ($("$gnu_sort" --version | head -1))"
echo "rust sort: $rust_sort_cmd ($($rust_sort_cmd --version | head -1))"

# --- Build --------------------------------------------------------------------
say "Building quorle (release preset)"
mkdir -p "$out"
if ! (cd "$root" && cmake --preset release && cmake --build --preset release -j"$(nproc)") \
    >"$out/build.log" 2>&1; then
    tail -40 "$out/build.log" >&2
    echo "run.sh: build failed, see $out/build.log" >&2
    exit 1
fi
# Each program runs from a copy made here, the baseline too: a program just written
# by the linker was measured to start slower than a copy of it, as an installed
# program is (more page faults, a tenth of a three-line run), so that a build and
# a copied baseline would not be compared alike.
quorle=$out/quorle
cp "$root/build/release/quorle" "$quorle"
if [[ -n $baseline ]]; then
    cp "$baseline" "$out/baseline"
    baseline=$out/baseline
fi
echo "$root/build/release/quorle, run as $quorle"

# --- Corpora ------------------------------------------------------------------
say "Corpora"
if ((quick)); then
    python3 "$here/corpora.py" "$out/corpora" --quick
    base=100k growth=(10k 30k 100k 300k 1M)
else
    python3 "$here/corpora.py" "$out/corpora"
    base=1M growth=(100k 300k 1M 3M 10M)
fi

# --- Timing -------------------------------------------------------------------
# Every run is started and measured by a small launcher of its own (bench/pairs.py).
launch=$out/launch
c++ -O2 -std=c++20 -Wall -o "$launch" "$here/Launch.cpp"
times=$out/times
rm -rf "$times" "$out/tmp"
mkdir -p "$times" "$out/tmp"
printf 'corpus\tfile\tlines\n' >"$times/manifest.tsv"
broken=0

lines_of() { wc -l <"$1" | tr -d ' '; }

# `tool_command TOOL LOCALE IN OUT [WAY]` prints the command that bench/pairs.py
# runs (without a shell). Every tool reads the file itself and writes a file of its
# own: onto the file of its previous round, or with WAY `stdout` to its standard
# output sent into that file, as a filter in a pipeline writes.
tool_command() {
    local tool=$1 loc=$2 in=$3 dest=$4 way=${5:-file}
    local to_quorle=("/O$dest") to_sort=(-o "$dest") into=""
    if [[ $way == stdout ]]; then
        to_quorle=() to_sort=() into=" $(printf '%q' ">$dest")"
    fi
    case $tool in
    quorle) printf "LC_ALL=%q %q %q" "$loc" "$quorle" "/I$in" ;;
    baseline) printf "LC_ALL=%q %q %q" "$loc" "$baseline" "/I$in" ;;
    c-sort) printf "LC_ALL=C %q -f %q" "$gnu_sort" "$in" ;;
    rust-sort) printf "%s -f %q" "$rust_sort_cmd" "$in" ;;
    locale-sort) printf "LC_ALL=%q %q -f %q" "$loc" "$gnu_sort" "$in" ;;
    esac
    case $tool in
    quorle | baseline) ((${#to_quorle[@]})) && printf " %q" "${to_quorle[@]}" ;;
    *) ((${#to_sort[@]})) && printf " %q" "${to_sort[@]}" ;;
    esac
    printf "%s" "$into"
}

# Each output must hold the input's lines, each as often: otherwise the tools did
# not do the same job. quorle ends its lines with CR LF; that is all it may add.
check_outputs() {
    local corpus=$1 in=$2 want got tool ok=1
    shift 2
    want=$(LC_ALL=C "$gnu_sort" "$in" | md5sum)
    for tool in "$@"; do
        got=$(tr -d '\r' <"$out/tmp/$corpus.$tool.out" | LC_ALL=C "$gnu_sort" | md5sum)
        if [[ $got != "$want" ]]; then
            echo "BROKEN: $tool's output on $corpus is not a reordering of its input" >&2
            broken=1 ok=0
        fi
    done
    ((ok)) && echo "output check: $* hold the input's lines"
    return 0
}

# time_corpus CORPUS FILE LOCALE ROUNDS TOOL...: the tools take turns, one run
# each a round, so that every ratio compares runs made side by side, writing as WAY
# says (`file`, the default, or `stdout`: see tool_command).
time_corpus() {
    local corpus=$1 file=$2 loc=$3 rounds=$4 tool
    shift 4
    [[ -n $baseline ]] && set -- "$@" baseline
    local in=$out/corpora/$file
    local args=()
    for tool in "$@"; do
        args+=("$tool" "$(tool_command "$tool" "$loc" "$in" "$out/tmp/$corpus.$tool.out" "${WAY:-file}")")
    done
    say "$corpus: $file ($(lines_of "$in") lines, LC_ALL=$loc for the locale-aware tools, $rounds rounds, to ${WAY:-file})"
    printf '%s\t%s\t%s\n' "$corpus" "$file" "$(lines_of "$in")" >>"$times/manifest.tsv"
    if ! python3 "$here/pairs.py" "$launch" "$times/$corpus.json" "$rounds" "${args[@]}"; then
        echo "BROKEN: a tool failed on $corpus" >&2
        broken=1
        return
    fi
    python3 "$here/report.py" --summary "$times/$corpus.json"
    check_outputs "$corpus" "$in" "$@"
    rm -f "$out/tmp/$corpus".*.out
}

rounds_for() { # fewer rounds for the big files, each of which takes seconds
    local label=$1
    if ((quick)); then echo 3; return; fi
    case $label in
    3M | 10M) echo 5 ;;
    *) echo 10 ;;
    esac
}

all=(quorle c-sort rust-sort locale-sort)
en=en_US.UTF-8
# Peak memory is taken from these runs too: every tool on en-$base.txt.
for lang in en fr de; do
    time_corpus "$lang" "$lang-$base.txt" "$en" "$(rounds_for "$base")" "${all[@]}"
done
time_corpus ja-sjis "ja-sjis-$base.txt" ja_JP.SJIS "$(rounds_for "$base")" quorle c-sort
time_corpus ja-utf8 "ja-utf8-$base.txt" ja_JP.UTF-8 "$(rounds_for "$base")" quorle c-sort
# The largest growth corpus also gives quorle's memory beyond the input text.
for size in "${growth[@]}"; do
    time_corpus "words-$size" "words-$size.txt" "$en" "$(rounds_for "$size")" "${all[@]}"
done
# Small inputs, where starting up and the first key count most: many rounds.
# Each both onto an existing file, which quorle replaces only once its result is
# on the disk, and to standard output, as a filter in a pipeline writes.
for way in file stdout; do
    suffix=""
    [[ $way == stdout ]] && suffix="-stdout"
    WAY=$way
    time_corpus "small-10k$suffix" small-10k.txt "$en" 60 quorle c-sort rust-sort
    time_corpus "small-30k$suffix" small-30k.txt "$en" 60 quorle c-sort rust-sort
    time_corpus "three$suffix" three.txt "$en" 200 quorle locale-sort c-sort
    time_corpus "three-ja$suffix" three.txt ja_JP.UTF-8 200 quorle locale-sort
    unset WAY
done
skk=skk-x6.txt
((quick)) && skk=skk-x1.txt
time_corpus skk "$skk" ja_JP.SJIS "$(rounds_for "$base")" quorle c-sort
# The arrangement that makes the quicksort's partition split off one line at every
# level, against the same lines shuffled, in the same rounds.
shuffled_command=$(tool_command quorle "$en" "$out/corpora/shuffled-200k.txt" "$out/tmp/degenerate.shuffled.out")
say "degenerate-200k.txt against shuffled-200k.txt, quorle alone"
printf '%s\t%s\t%s\n' degenerate degenerate-200k.txt 200000 >>"$times/manifest.tsv"
if ! python3 "$here/pairs.py" "$launch" "$times/degenerate.json" "$(rounds_for 200k)" \
    quorle "$(tool_command quorle "$en" "$out/corpora/degenerate-200k.txt" "$out/tmp/degenerate.quorle.out")" \
    shuffled "$shuffled_command"; then
    echo "BROKEN: quorle failed on the degenerate corpus" >&2
    broken=1
fi
python3 "$here/report.py" --summary "$times/degenerate.json"
check_outputs degenerate "$out/corpora/degenerate-200k.txt" quorle shuffled
rm -f "$out/tmp"/degenerate.*.out

# --- Report -------------------------------------------------------------------
say "Results"
mode=full
((quick)) && mode=quick
python3 "$here/report.py" "$out" "$mode" "$base" "${growth[@]}" || broken=1

if ((broken)); then
    echo "run.sh: the benchmark broke (see BROKEN above)" >&2
    exit 1
fi
