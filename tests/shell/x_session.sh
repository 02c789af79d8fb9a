# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the tests that run the real program on a virtual X server: a
# scratch folder, Xvfb, quillo started from that folder, its main window found
# by its caption, and its end awaited. The caller sets $name (the prefix of
# its messages) and $quillo (the program's absolute path); every failure is
# printed with the program's output and ends the test with status 1.

x_session_cleanup() {
  [ -n "$quillo_pid" ] && kill "$quillo_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}

x_session_fail() {
  echo "$name: $1"
  [ -f "$work/quillo.log" ] && cat "$work/quillo.log"
  exit 1
}

# Starts Xvfb on a display number it picks itself (written to a pipe) and
# points the toolkit at it; $work is the scratch folder, removed at exit.
x_session_start() {
  work="$(mktemp -d)"
  xvfb_pid=""
  quillo_pid=""
  trap x_session_cleanup EXIT
  mkfifo "$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  local number
  read -r -t 20 number <"$work/display" || { cat "$work/xvfb.log"; x_session_fail "Xvfb did not start"; }
  export DISPLAY=":$number"
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY QT_SCALE_FACTOR
  export XDG_RUNTIME_DIR="$work"
  export XDG_CONFIG_HOME="$work/config"
  # Under AddressSanitizer: libxkbcommon-x11 calls strndup on key names that
  # are not NUL-terminated, which strndup allows but the strict string check
  # reports; only the X connection needs this, never the offscreen tests.
  [ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
}

# Starts quillo without a document, from the scratch folder, and waits up to
# $1 twentieths of a second for its window " Quillo - (untitled.sem)"; the
# window gets the input focus directly, as no window manager runs.
x_session_quillo() {
  (cd "$work" && exec "$quillo") >"$work/quillo.log" 2>&1 &
  quillo_pid=$!
  window=""
  for _ in $(seq 1 "$1"); do
    window="$(xdotool search --name '^ Quillo - \(untitled\.sem\)$' 2>/dev/null | head -n 1)"
    [ -n "$window" ] && break
    kill -0 "$quillo_pid" 2>/dev/null || break
    sleep 0.05
  done
  [ -n "$window" ] || x_session_fail "no window captioned ' Quillo - (untitled.sem)'"
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
}

# Waits up to $1 twentieths of a second for quillo to end and sets $status
# to its exit status (empty when it still runs); with $2, presses that key
# every 6th look (an answer to a box that may come late).
x_session_await_end() {
  status=""
  local i
  for i in $(seq 1 "$1"); do
    if ! kill -0 "$quillo_pid" 2>/dev/null; then
      wait "$quillo_pid"
      status=$?
      quillo_pid=""
      return
    fi
    [ -n "${2:-}" ] && [ $((i % 6)) -eq 0 ] && xdotool key "$2" 2>/dev/null
    sleep 0.05
  done
}
