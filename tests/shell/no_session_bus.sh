#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program started where there is no D-Bus session bus (no
# DBUS_SESSION_BUS_ADDRESS, no $XDG_RUNTIME_DIR/bus) on a virtual X server:
# it starts, ends by Alt+X with status 0, and leaves no dbus-launch or
# dbus-daemon behind. (libdbus's autolaunch would start both through
# dbus-launch at the toolkit's first use of the session bus, and they would
# outlive the program; they would carry this run's environment, by which
# they are found here.)
#
# Usage: no_session_bus.sh path/to/quillo
# Exit status: 0 passed, 1 failed, 77 skipped (no Xvfb, xdotool or
# dbus-launch: without dbus-launch no bus can be started this way).
set -u
quillo="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
for tool in Xvfb xdotool dbus-launch; do
  command -v "$tool" >/dev/null || { echo "no_session_bus: $tool is not installed; skipped"; exit 77; }
done

here="$(cd "$(dirname "$0")" && pwd)"
name=no_session_bus
. "$here/x_session.sh"
x_session_start
unset DBUS_SESSION_BUS_ADDRESS DBUS_STARTER_ADDRESS DBUS_STARTER_BUS_TYPE
# dbus-launch keeps a note of the bus it started under $HOME/.dbus.
export HOME="$work"

# The D-Bus programs running with this run's environment.
buses_of_this_run() {
  local p
  for p in /proc/[0-9]*; do
    case "$(cat "$p/comm" 2>/dev/null)" in
      dbus-daemon | dbus-launch) ;;
      *) continue ;;
    esac
    grep -qzx "XDG_RUNTIME_DIR=$work" "$p/environ" 2>/dev/null && echo "${p#/proc/}"
  done
}

x_session_quillo 200
sleep 0.2
xdotool key alt+x
x_session_await_end 100
[ -n "$status" ] || x_session_fail "quillo (pid $quillo_pid) still runs 5 s after Alt+X"
[ "$status" -eq 0 ] || x_session_fail "quillo ended with status $status"
left="$(buses_of_this_run)"
if [ -n "$left" ]; then
  for pid in $left; do
    echo "no_session_bus: left running: $pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
    kill "$pid" 2>/dev/null
  done
  x_session_fail "quillo started a session bus that outlives it"
fi
echo "no_session_bus: window $window found, closed by Alt+X, no bus left"
exit 0
