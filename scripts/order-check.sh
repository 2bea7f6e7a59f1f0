#!/usr/bin/env bash
# After a change to the order: derives the collation data again when asked, builds
# both programs, and says whether the Linux order is still the Windows order.
#
#   scripts/order-check.sh                    # build, then check
#   scripts/order-check.sh --derive fr-FR,da-DK   # derive those locales first
#   scripts/order-check.sh --derive all       # derive every locale (about 11 minutes)
#
# The checks: the order-case table on both builds (ctest's order_cases), then the
# two builds side by side on the word lists, on real text lines and on every
# character of the ANSI code pages; any line the Windows build puts elsewhere fails.
# The test command runs the side-by-side checks through `--built`, once it has built
# and run everything else itself.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

derive=""
built=0
while [ $# -gt 0 ]; do
    case "$1" in
    --derive)
        [ $# -ge 2 ] || { echo "order-check: --derive needs locales, or all" >&2; exit 2; }
        derive="$2"
        shift 2
        ;;
    --built) built=1; shift ;;
    *) echo "order-check: unknown argument $1" >&2; exit 2 ;;
    esac
done

build() {
    cmake --preset test >/dev/null
    cmake --build --preset test -j "$(nproc)" --target quorle quorle_collation_probe
    cmake --preset windows-test >/dev/null
    cmake --build --preset windows-test -j "$(nproc)" --target quorle windows_order
}

if [ "$built" = 0 ]; then
    scripts/install-deps.sh test
    build
    if [ -n "$derive" ]; then
        echo "== Deriving the collation data ($derive)"
        # Debian's python3-icu is installed for the system's interpreter alone.
        if [ "$derive" = all ]; then
            /usr/bin/python3 tools/collation/derive_rules.py
        else
            /usr/bin/python3 tools/collation/derive_rules.py --locales "$derive"
        fi
        build
    fi
    echo "== The order-case table, on both builds"
    ctest --preset test -R '^order_cases$'
    ctest --preset windows-test -R '^order_cases$'
fi

echo "== The Linux order against the Windows order, on a sample of each word list"
python3 tests/order/order_distance.py --core --sample 20000 --check
python3 tests/order/real_text.py --core --check
python3 tests/order/code_pages.py --core --check
