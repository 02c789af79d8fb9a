#!/usr/bin/env bash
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

# Xvfb picks a free display number itself and writes it to the pipe.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
read -r -t 20 number <"$work/display" || { echo "smoke: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$number"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export XDG_RUNTIME_DIR="$work"
# Under AddressSanitizer: libxkbcommon-x11 calls strndup on key names that
# are not NUL-terminated, which strndup allows but the strict string check
# reports; only the X connection needs this, never the offscreen tests.
[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"

# Started without a document, from a folder of its own.
(cd "$work" && exec "$quillo") >"$work/quillo.log" 2>&1 &
quillo_pid=$!

window=""
for _ in $(seq 1 200); do
  window="$(xdotool search --name '^ Quillo - \(untitled\.sem\)$' 2>/dev/null | head -n 1)"
  [ -n "$window" ] && break
  kill -0 "$quillo_pid" 2>/dev/null || break
  sleep 0.05
done
if [ -z "$window" ]; then
  echo "smoke: no window captioned ' Quillo - (untitled.sem)'"
  cat "$work/quillo.log"
  exit 1
fi

# No window manager runs: give the window the input focus directly.
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
sleep 0.2
xdotool key alt+x

status=""
for _ in $(seq 1 100); do
  if ! kill -0 "$quillo_pid" 2>/dev/null; then
    wait "$quillo_pid"
    status=$?
    break
  fi
  sleep 0.05
done
quillo_pid_was="$quillo_pid"
if [ -z "$status" ]; then
  echo "smoke: quillo (pid $quillo_pid_was) still runs 5 s after Alt+X"
  cat "$work/quillo.log"
  exit 1
fi
quillo_pid=""
if [ "$status" -ne 0 ]; then
  echo "smoke: quillo ended with status $status"
  cat "$work/quillo.log"
  exit 1
fi
echo "smoke: window $window found, closed by Alt+X, exit status 0"
exit 0
