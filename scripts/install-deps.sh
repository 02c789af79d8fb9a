#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages that Quillo needs, if any is missing. Uses
# sudo when not run as root.
#
#   install-deps.sh            building and running the program (run.sh)
#   install-deps.sh test       that, and what the tests need (test.sh)
#   install-deps.sh package    that, and what building the Debian package and
#                              checking it installed need (.ci/package)
set -euo pipefail

# Compiler and build tools, Qt 6, libpng for the theme icons made at build
# time, the Z3 solver for the world engine, and the font the panels are
# drawn in.
BUILD_RUN=(
  cmake g++ make pkg-config
  qt6-base-dev libgl-dev libpng-dev
  libz3-dev
  fonts-nanum-coding
)
# GoogleTest and Google Benchmark, the X server and key presser of the smoke
# test, the D-Bus session, the accessibility bus and its Python reader of the
# accessibility test, dbus-launch (which starts a bus where a session has
# none, as on a desktop, for the test that the program leaves none running),
# clang's libFuzzer for the fuzzers, NLTK for the evaluator benchmark's
# comparison.
TEST=(
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth xdotool
  dbus at-spi2-core python3-pyatspi dbus-x11
  clang libclang-rt-14-dev
  python3-nltk
)
# dpkg-shlibdeps and file for CPack's dependency list, lintian for the
# package as Debian checks it; the validators and desktop tools the
# installed package is checked with.
PACKAGE=(
  dpkg-dev file lintian
  desktop-file-utils appstream shared-mime-info xdg-utils libfile-mimeinfo-perl man-db
  xvfb xauth xdotool
)

case "${1:-run}" in
  run) PACKAGES=("${BUILD_RUN[@]}") ;;
  test) PACKAGES=("${BUILD_RUN[@]}" "${TEST[@]}") ;;
  package) PACKAGES=("${BUILD_RUN[@]}" "${PACKAGE[@]}") ;;
  *) echo "Usage: $0 [run|test|package]" >&2; exit 2 ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
