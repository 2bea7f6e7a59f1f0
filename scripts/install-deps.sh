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

# locales: the sources localedef makes a locale from, such as ja_JP.SJIS for
# Shift-JIS text (the README gives the line).
build_packages=(cmake g++ make pkg-config libicu-dev locales)
# clang with its sanitizer and fuzzer run-times for the sanitizer and fuzz builds;
# llvm-14 for the symbolizer that puts file and line into their reports; dpkg-dev
# for the Debian package's library dependencies; mandoc and man-db for the man
# pages' lint; lintian for the Debian package's; bash-completion, whose loader
# the package's completion is tried through; the word lists that
# tests/order/order_distance.py --core measures the order on (the other languages'
# lists it installs itself when asked for them); the man pages and message
# catalogues tests/order/real_text.py takes its lines from; python3-icu for the
# derivation of the collation data (tools/collation/derive_rules.py).
test_packages=(libgtest-dev googletest python3 python3-icu util-linux
    g++-mingw-w64-i686 wine wine32:i386 clang-14 libclang-rt-14-dev llvm-14
    dpkg-dev mandoc man-db lintian bash-completion
    wamerican wfrench wngerman wspanish witalian wportuguese wdutch wswedish wdanish
    wnorwegian wpolish wukrainian wbulgarian hunspell-cs hunspell-hu hunspell-ru
    hunspell-el hunspell-tr hunspell-vi hunspell-th skkdic
    manpages manpages-cs manpages-da manpages-de manpages-el manpages-es manpages-fi
    manpages-fr manpages-hu manpages-id manpages-it manpages-ja manpages-mk manpages-nb
    manpages-nl manpages-pl manpages-pt-br manpages-ro manpages-ru manpages-sr
    manpages-sv manpages-tr manpages-uk manpages-vi manpages-zh
    iso-codes libc-l10n gettext gettext-base)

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

# The locales the tests and fuzz targets run under: the code set is the one the C
# library has for the locale, so each must exist (a missing one is C). Each entry
# is NAME:SOURCE:CHARMAP; under Wine, ja_JP.UTF-8 also gives code page 932. The C
# library's Shift-JIS has a yen sign at 5C, so localedef calls it no ASCII and exits
# with 1 unless that warning is off; the program reads it as code page 932, which
# has a backslash there. Whether a locale was made is asked of locale -a.
test_locales=(ja_JP.UTF-8:ja_JP:UTF-8 ja_JP.SJIS:ja_JP:SHIFT_JIS ja_JP.EUC-JP:ja_JP:EUC-JP
    de_DE.ISO-8859-1:de_DE:ISO-8859-1 fr_FR.ISO-8859-15:fr_FR:ISO-8859-15
    ru_RU.KOI8-R:ru_RU:KOI8-R zh_CN.GB18030:zh_CN:GB18030 zh_TW.BIG5:zh_TW:BIG5
    en_US.CP1252:en_US:CP1252
    pl_PL.CP1250:pl_PL:CP1250 ru_RU.CP1251:ru_RU:CP1251 el_GR.CP1253:el_GR:CP1253
    tr_TR.CP1254:tr_TR:CP1254 he_IL.CP1255:he_IL:CP1255 ar_SA.CP1256:ar_SA:CP1256
    lt_LT.CP1257:lt_LT:CP1257 vi_VN.CP1258:vi_VN:CP1258 ko_KR.CP949:ko_KR:CP949)

# locale -a spells the code set in lower case without punctuation: ja_JP.sjis.
locale_present() {
    local base="${1%%.*}" codeset="${1#*.}"
    codeset="$(printf '%s' "$codeset" | tr -cd '[:alnum:]' | tr '[:upper:]' '[:lower:]')"
    locale -a 2>/dev/null | grep -qixF "$base.$codeset"
}

if [ "${1:-build}" = test ]; then
    missing_locales=()
    for entry in "${test_locales[@]}"; do
        IFS=: read -r name source charmap <<<"$entry"
        locale_present "$name" || missing_locales+=("$entry")
    done
    for entry in "${missing_locales[@]}"; do
        IFS=: read -r name source charmap <<<"$entry"
        if [ "$(id -u)" -ne 0 ]; then
            echo "Missing locale $name. Make it with:" >&2
            echo "    sudo localedef --no-warnings=ascii -i $source -f $charmap $name" >&2
            continue
        fi
        localedef --no-warnings=ascii -i "$source" -f "$charmap" "$name" >&2 || true
        if ! locale_present "$name"; then
            echo "localedef could not make the locale $name" >&2
            exit 1
        fi
    done
    if [ ${#missing_locales[@]} -gt 0 ] && [ "$(id -u)" -ne 0 ]; then
        exit 1
    fi
fi
