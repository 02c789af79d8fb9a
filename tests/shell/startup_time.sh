#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up time of the real program to its first shown window: starts
# quillo on a virtual X server RUNS times (default 9) on the given document
# and prints each time from launch until its main window is mapped on the
# screen, then the median. Not a test; for the record.
#
# Usage: startup_time.sh path/to/quillo [document.sem] [runs]
set -u
quillo="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
document="${2:-}"
runs="${3:-9}"
work="$(mktemp -d)"
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null; rm -rf "$work"' EXIT
read -r -t 20 number <"$work/display" || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$number" XDG_RUNTIME_DIR="$work"
unset QT_QPA_PLATFORM

times=()
for run in $(seq 1 "$runs"); do
  start=$(date +%s%N)
  if [ -n "$document" ]; then "$quillo" "$document" >/dev/null 2>&1 & else "$quillo" >/dev/null 2>&1 & fi
  pid=$!
  until xdotool search --onlyvisible --name '^ Quillo - ' >/dev/null 2>&1; do
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; echo "quillo ended with status $? before showing its window"; exit 1; }
  done
  end=$(date +%s%N)
  kill "$pid"; wait "$pid" 2>/dev/null
  ms=$(( (end - start) / 1000000 ))
  times+=("$ms")
  echo "run $run: $ms ms"
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "median: ${sorted[$(( runs / 2 ))]} ms"
