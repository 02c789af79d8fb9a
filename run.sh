#!/usr/bin/env bash
# Installs what is missing, builds Quillo and starts it on the document named
# after this command, or on the bundled example document.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/scripts/install-deps.sh"
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$here/build" -j"$(nproc)" --target quillo
if [ $# -eq 0 ]; then
  set -- "$here/examples/first-lesson.sem"
fi
exec "$here/build/shell/quillo" "$@"
