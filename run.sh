#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building and running need, if missing, builds Quillo and
# starts it on the document named after this command, or on the bundled
# example document.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/install-deps.sh"
# A first configure leaves the tests and benchmarks out, whose libraries
# only test.sh installs; a build folder that test.sh set up keeps them.
options=()
[ -f "$here/build/CMakeCache.txt" ] || options=(-DQUILLO_TESTS=OFF -DQUILLO_BENCH=OFF)
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
cmake --build "$here/build" -j"$(nproc)" --target quillo
if [ $# -eq 0 ]; then
  set -- "$here/examples/first-lesson.sem"
fi
exec "$here/build/shell/quillo" "$@"
