#!/usr/bin/env bash
# The accessibility tree read as a screen reader reads it: starts a D-Bus
# session (dbus-run-session, which brings up the accessibility bus of
# at-spi2-core on demand) and a virtual X server, runs quillo there with the
# toolkit's AT-SPI bridge on, and lets atspi_read.py (python3-pyatspi) read
# the panels' names, the board's report, the editor's line and the marks
# while xdotool presses the keys. Alt+X ends the program, which must end with
# status 0.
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

work="$(mktemp -d)"
xvfb_pid=""
quillo_pid=""
cleanup() {
  [ -n "$quillo_pid" ] && kill "$quillo_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
read -r -t 20 number <"$work/display" || { echo "atspi: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$number"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY QT_SCALE_FACTOR
export XDG_RUNTIME_DIR="$work"
export XDG_CONFIG_HOME="$work/config"
# The toolkit's bridge speaks AT-SPI without a screen reader asking first.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
# Under AddressSanitizer: libxkbcommon-x11 calls strndup on key names that
# are not NUL-terminated (see smoke.sh).
[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"

(cd "$work" && exec "$quillo") >"$work/quillo.log" 2>&1 &
quillo_pid=$!
# Up to 30 s: a sanitizer build on a loaded machine starts slowly.
window=""
for _ in $(seq 1 600); do
  window="$(xdotool search --name '^ Quillo - \(untitled\.sem\)$' 2>/dev/null | head -n 1)"
  [ -n "$window" ] && break
  kill -0 "$quillo_pid" 2>/dev/null || break
  sleep 0.05
done
if [ -z "$window" ]; then
  echo "atspi: no window captioned ' Quillo - (untitled.sem)'"
  cat "$work/quillo.log"
  exit 1
fi
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
sleep 0.3

/usr/bin/python3 "$here/atspi_read.py" "$window"
read_status=$?

xdotool windowfocus "$window" 2>/dev/null
xdotool key alt+x
# Unsaved lines: the box asks, and No ends without saving. The box may take
# a while on a loaded machine: N again now and then until the program ends
# (before the box, N types nothing in the editor).
status=""
for i in $(seq 1 600); do
  if ! kill -0 "$quillo_pid" 2>/dev/null; then
    wait "$quillo_pid"
    status=$?
    break
  fi
  [ $((i % 6)) -eq 0 ] && xdotool key n 2>/dev/null
  sleep 0.05
done
quillo_pid_was="$quillo_pid"
quillo_pid=""
if [ "$read_status" -ne 0 ]; then
  cat "$work/quillo.log"
  exit 1
fi
if [ -z "$status" ]; then
  echo "atspi: quillo (pid $quillo_pid_was) still runs 30 s after Alt+X"
  quillo_pid="$quillo_pid_was"
  cat "$work/quillo.log"
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "atspi: quillo ended with status $status"
  cat "$work/quillo.log"
  exit 1
fi
exit 0
