#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The accessibility tree read as a screen reader reads it: starts a D-Bus
# session (dbus-run-session, which brings up the accessibility bus of
# at-spi2-core on demand) and a virtual X server, runs quillo there with the
# toolkit's AT-SPI bridge on, and lets atspi_read.py (python3-pyatspi) read
# the panels' names, the board's report, the editor's line and the marks,
# which node has the focus, and the buttons' actions, while xdotool presses
# the keys and clicks. Alt+X ends the program, which must end with status 0.
#
# Usage: atspi.sh path/to/quillo
# Exit status: 0 passed, 1 failed, 77 skipped (a tool or package missing).
set -u
here="$(cd "$(dirname "$0")" && pwd)"
quillo="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
for tool in Xvfb xdotool dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "atspi: $tool is not installed; skipped"; exit 77; }
done
[ -x /usr/libexec/at-spi-bus-launcher ] || { echo "atspi: at-spi2-core is not installed; skipped"; exit 77; }
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "atspi: python3-pyatspi is not installed; skipped"; exit 77; }

# Inside the session: everything below runs with its own bus.
if [ "${QUILLO_ATSPI_INSIDE:-}" != 1 ]; then
  export QUILLO_ATSPI_INSIDE=1
  exec dbus-run-session -- "$0" "$@"
fi

name=atspi
. "$here/x_session.sh"
x_session_start
# The toolkit's bridge speaks AT-SPI without a screen reader asking first.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
# The reader listens before the program starts (see atspi_read.py).
/usr/bin/python3 "$here/atspi_read.py" "$work/listening" "$work/focused" &
reader_pid=$!
for _ in $(seq 1 600); do
  [ -s "$work/listening" ] && break
  kill -0 "$reader_pid" 2>/dev/null || break
  sleep 0.05
done
[ -s "$work/listening" ] || x_session_fail "the reader did not start listening"
# Up to 30 s: a sanitizer build on a loaded machine starts slowly.
x_session_quillo 600
sleep 0.3
touch "$work/focused"
wait "$reader_pid"
read_status=$?

xdotool windowfocus "$window" 2>/dev/null
xdotool key alt+x
# Unsaved lines: the box asks, and No ends without saving. The box may take
# a while on a loaded machine: N again now and then until the program ends
# (before the box, N types nothing in the editor).
x_session_await_end 600 n
[ "$read_status" -eq 0 ] || x_session_fail "the tree did not read as expected"
[ -n "$status" ] || x_session_fail "quillo (pid $quillo_pid) still runs 30 s after Alt+X"
[ "$status" -eq 0 ] || x_session_fail "quillo ended with status $status"
exit 0
