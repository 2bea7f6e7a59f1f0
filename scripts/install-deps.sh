#!/usr/bin/env bash
# Makes sure the Debian packages a task needs are installed.
#   scripts/install-deps.sh build      what building and running quorle needs
#   scripts/install-deps.sh test       that, plus what the test suite needs
# As root, missing packages are installed with apt-get; otherwise the exact
# command to run is printed and the script fails.
set -euo pipefail

build_packages=(cmake g++ make pkg-config libicu-dev)
# clang with its sanitizer and fuzzer run-times for the sanitizer and fuzz builds;
# llvm-14 for the symbolizer that puts file and line into their reports.
test_packages=(libgtest-dev python3 util-linux clang-14 libclang-rt-14-dev llvm-14)

case "${1:-build}" in
build) wanted=("${build_packages[@]}") ;;
test) wanted=("${build_packages[@]}" "${test_packages[@]}") ;;
*) echo "usage: $0 build|test" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages. Install them with:" >&2
    echo "    sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi
echo "Installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -q >&2
apt-get install -y -q "${missing[@]}" >&2
