#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Smoke test of the real program: starts quillo on a virtual X server, finds
# its main window by the caption " Quillo - (untitled.sem)", presses Alt+X
# and expects the program to end with status 0.
#
# Usage: smoke.sh path/to/quillo
# Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb or xdotool).
set -u
quillo="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "smoke: $tool is not installed; skipped"; exit 77; }
done

here="$(cd "$(dirname "$0")" && pwd)"
name=smoke
. "$here/x_session.sh"
x_session_start
x_session_quillo 200
sleep 0.2
xdotool key alt+x
x_session_await_end 100
[ -n "$status" ] || x_session_fail "quillo (pid $quillo_pid) still runs 5 s after Alt+X"
[ "$status" -eq 0 ] || x_session_fail "quillo ended with status $status"
echo "smoke: window $window found, closed by Alt+X, exit status 0"
exit 0
