# Source this to run the Windows build under Wine repeatably:
#     . scripts/wine-env.sh
#     wine build/windows-release/dist/quorle.exe /?
#     quorle_ja wine build/windows-release/dist/quorle.exe < lines.txt
#
# The Wine prefix lives in build/wine-prefix, made on first use (this takes a while:
# wineboot sets up a whole Windows directory tree). Wine's ANSI code page follows
# the Unix locale: C gives 1252, ja_JP.UTF-8 gives 932.
#   quorle_ja COMMAND...  runs COMMAND under ja_JP.UTF-8 (code page 932)
#   quorle_c COMMAND...   runs COMMAND under LC_ALL=C (code page 1252)

quorle_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export WINEPREFIX="$quorle_root/build/wine-prefix"
export WINEARCH=win32
export WINEDEBUG=-all
# No desktop integration, no Mono or Gecko installer prompts in a headless prefix.
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
unset DISPLAY

# Made once, even when several tests start at the same time.
mkdir -p "$quorle_root/build"
(
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        mkdir -p "$WINEPREFIX"
        echo "wine-env: creating the Wine prefix $WINEPREFIX" >&2
        quorle_boot_start=$(date +%s%N)
        wineboot --init >/dev/null 2>&1
        wineserver --wait
        echo "wine-env: prefix made in $(( ($(date +%s%N) - quorle_boot_start) / 1000000 )) ms" >&2
    fi
) 9>"$quorle_root/build/wine-prefix.lock"

# Wine takes the Windows user locale from LC_MESSAGES and the system locale, and with
# it the ANSI code page, from LC_CTYPE; LC_ALL sets both. A Unix locale that the
# system lacks falls back to C unless LC_ALL names it, and the Unix side of Wine
# (file names, parameters) then uses ASCII; so a locale asked for is compiled into
# build/locale when the system does not have it, and no root access is needed.
#   quorle_use_locales NAME...   makes each NAME (e.g. fr_FR.UTF-8) usable
# LOCPATH hides the system's locales, so once one is compiled, all of them are.
quorle_locpath="$quorle_root/build/locale"

quorle_on_system() {
    local name="$1" base="${1%%[.@]*}" codeset="${1#*.}" modifier=""
    codeset="${codeset%%@*}"
    [[ $name == *@* ]] && modifier="@${name#*@}"
    # locale -a spells the code set in lower case without punctuation: ja_JP.utf8.
    codeset="$(printf '%s' "$codeset" | tr -cd '[:alnum:]' | tr '[:upper:]' '[:lower:]')"
    locale -a 2>/dev/null | grep -qxF "$base.$codeset$modifier"
}

quorle_use_locales() {
    local name wanted=() compile=0
    for name in "$@"; do
        # Only names with a code set can be compiled; C and POSIX are always there.
        [[ $name == *.* ]] || continue
        wanted+=("$name")
        quorle_on_system "$name" || compile=1
    done
    [ $compile -eq 1 ] || return 0
    (
        flock 9
        mkdir -p "$quorle_locpath"
        for name in "${wanted[@]}"; do
            [ -d "$quorle_locpath/$name" ] && continue
            local base="${name%%[.@]*}" codeset="${name#*.}" modifier=""
            codeset="${codeset%%@*}"
            [[ $name == *@* ]] && modifier="@${name#*@}"
            # A failure may leave a partial locale behind; Wine then still has LC_ALL.
            if ! localedef -i "$base$modifier" -f "$codeset" "$quorle_locpath/$name" \
                >/dev/null 2>&1; then
                rm -rf "${quorle_locpath:?}/$name"
                echo "wine-env: localedef $name failed; Wine has only LC_ALL to go by" >&2
            fi
        done
    ) 9>"$quorle_root/build/locale.lock"
    export LOCPATH="$quorle_locpath"
}

quorle_ja() {
    quorle_use_locales ja_JP.UTF-8
    env LC_ALL= LANG=ja_JP.UTF-8 "$@"
}

quorle_c() {
    env LC_ALL=C LANG=C "$@"
}
