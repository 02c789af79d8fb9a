#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Started where no display can be opened, quillo says so on standard error
# and exits with status 1 instead of crashing.
# Usage: no_display.sh path/to/quillo
set -u
err="$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$1" 2>&1 >/dev/null)"
status=$?
if [ "$status" -ne 1 ]; then
  echo "no_display: exit status $status, expected 1"; echo "$err"; exit 1
fi
if ! grep -q "^Quillo: cannot open the display" <<<"$err"; then
  echo "no_display: standard error does not give the reason:"; echo "$err"; exit 1
fi
echo "no_display: status 1, reason given"
