#!/usr/bin/env bash
# Makes sure what a task needs is installed.
#   scripts/install-deps.sh build      building and running quorle
#   scripts/install-deps.sh test       that, plus the whole test suite: the Linux
#                                      suite, the 32-bit Windows build under Wine,
#                                      the sanitizer build, the fuzzers and the
#                                      packages
# As root, missing Debian packages are installed with apt-get; otherwise the exact
# command to run is printed and the script fails.
set -euo pipefail

build_packages=(cmake g++ make pkg-config libicu-dev)
# clang with its sanitizer and fuzzer run-times for the sanitizer and fuzz builds;
# llvm-14 for the symbolizer that puts file and line into their reports; dpkg-dev
# for the Debian package's library dependencies; mandoc and man-db for the man
# pages' lint; the word lists that tests/order/order_distance.py --core measures the
# order on (the other languages' lists it installs itself when asked for them).
test_packages=(libgtest-dev googletest python3 util-linux locales
    g++-mingw-w64-i686 wine wine32:i386 clang-14 libclang-rt-14-dev llvm-14
    dpkg-dev mandoc man-db
    wamerican wfrench wngerman wspanish witalian wportuguese wdutch wswedish wdanish
    wnorwegian wpolish wukrainian wbulgarian hunspell-cs hunspell-hu hunspell-ru
    hunspell-el hunspell-tr skkdic)

case "${1:-build}" in
build) wanted=("${build_packages[@]}") ;;
test) wanted=("${build_packages[@]}" "${test_packages[@]}") ;;
*) echo "usage: $0 build|test" >&2; exit 2 ;;
esac

installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

missing=()
for package in "${wanted[@]}"; do
    installed "$package" || missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ]; then
    needs_i386=0
    for package in "${missing[@]}"; do
        [[ $package == *:i386 ]] && needs_i386=1
    done
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing Debian packages. Install them with:" >&2
        [ $needs_i386 -eq 1 ] && echo "    sudo dpkg --add-architecture i386 && sudo apt-get update" >&2
        echo "    sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    if [ $needs_i386 -eq 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
        dpkg --add-architecture i386
    fi
    apt-get update -q >&2
    apt-get install -y -q "${missing[@]}" >&2
fi

# Under Wine the Unix locale picks the ANSI code page; ja_JP.UTF-8 gives 932.
if [ "${1:-build}" = test ] && ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
    if [ "$(id -u)" -eq 0 ]; then
        localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
    else
        echo "Note: ja_JP.UTF-8 is not generated; the Wine tests build it under build/." >&2
    fi
fi
