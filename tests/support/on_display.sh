#!/bin/sh
# Runs a program on a fresh virtual X display (Xvfb) with a window manager
# (openbox), as a user's desktop shows windows: framed, stacked, focused.
# Usage: on_display.sh program [arguments...]
set -u
command -v xvfb-run >/dev/null && command -v openbox >/dev/null || {
  echo "Xvfb and openbox must be installed (scripts/install-deps.sh)" >&2
  exit 1
}
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" sh -c '
  openbox >/dev/null 2>&1 &
  manager=$!
  tries=0
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
    tries=$((tries + 1))
    [ "$tries" -gt 300 ] && { echo "the window manager did not start" >&2; kill "$manager"; exit 1; }
    sleep 0.1
  done
  "$@"
  status=$?
  kill "$manager" 2>/dev/null
  exit "$status"
' on_display "$@"
