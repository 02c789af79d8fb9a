#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program carries no test code: quillo needs no Qt Test library, neither
# itself nor through the libraries it loads, and holds none of the test
# drivers (the hooks that answer boxes, dialogs and pop-ups for a test).
# Usage: no_test_code.sh path/to/quillo
set -u
quillo="$1"
status=0
needed="$(readelf -d "$quillo" | grep NEEDED)" || { echo "no_test_code: readelf failed on $quillo"; exit 1; }
if grep -qi 'libQt6Test' <<<"$needed"; then
  echo "no_test_code: quillo needs Qt Test:"; grep -i 'libQt6Test' <<<"$needed"; status=1
fi
if command -v ldd >/dev/null && ldd "$quillo" | grep -qi 'libQt6Test'; then
  echo "no_test_code: Qt Test is loaded with quillo:"; ldd "$quillo" | grep -i 'libQt6Test'; status=1
fi
# Symbols are there unless the program was stripped; then this part proves nothing.
if command -v nm >/dev/null; then
  drivers="$(nm -C "$quillo" 2>/dev/null | grep -E ' (TestAnswerBoxes|TestTakeBoxes|TestShowForReal)\(|QueuedAnswers')"
  if [ -n "$drivers" ]; then
    echo "no_test_code: quillo holds test drivers:"; echo "$drivers"; status=1
  fi
fi
[ "$status" -eq 0 ] && echo "no_test_code: no Qt Test, no test drivers"
exit "$status"
