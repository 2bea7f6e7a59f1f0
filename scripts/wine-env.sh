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

# The Japanese locale, compiled into build/ when the system does not have it, so
# that no root access is needed.
quorle_ja_locpath=""
if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
    quorle_ja_locpath="$quorle_root/build/locale"
    (
        flock 9
        if [ ! -d "$quorle_ja_locpath/ja_JP.UTF-8" ]; then
            mkdir -p "$quorle_ja_locpath"
            localedef -i ja_JP -f UTF-8 "$quorle_ja_locpath/ja_JP.UTF-8" >/dev/null 2>&1 ||
                echo "wine-env: localedef ja_JP.UTF-8 failed (is the locales package installed?)" >&2
        fi
    ) 9>"$quorle_root/build/locale.lock"
fi

quorle_ja() {
    if [ -n "$quorle_ja_locpath" ]; then
        env LOCPATH="$quorle_ja_locpath" LC_ALL= LANG=ja_JP.UTF-8 "$@"
    else
        env LC_ALL= LANG=ja_JP.UTF-8 "$@"
    fi
}

quorle_c() {
    env LC_ALL=C LANG=C "$@"
}
