#!/bin/sh
# Runs a program on a virtual X display of its own (Xvfb) with a window
# manager (openbox), as a user's desktop shows windows: framed, stacked,
# focused. Display tests run through it: qw_add_display_test in
# cmake/QuarrywellTargets.cmake registers a test program so.
#
# Usage: on_display.sh [--screen WIDTHxHEIGHT] program [arguments...]
#   --screen     the screen's size (1280x1024 unless given)
#   QW_DISPLAY_SECONDS  the longest the program may run (150 unless set);
#                a program still running then is stopped with SIGTERM (a Qt
#                test then names the test function it was in), and the run
#                fails saying so
#
# Many may start at once (ctest -j): the X server picks a free display itself
# and reports its number when it listens (-displayfd), so that no two runs
# race for one. Every wait is bounded and ends with a line naming what it
# waited for; each step is printed as it is reached, so that a run that ends
# early shows how far it came. The display and the window manager end with
# the run, however it ends.
set -u
say() { echo "on_display: $*" >&2; }

screen=1280x1024
if [ "${1:-}" = --screen ]; then
  screen=$2
  shift 2
fi
limit=${QW_DISPLAY_SECONDS:-150}
# The X server and the window manager each come up within this many seconds
# on a loaded machine, or not at all.
start_limit=30

for tool in Xvfb openbox xprop timeout; do
  command -v "$tool" >/dev/null || { say "$tool is not installed (scripts/install-deps.sh)"; exit 1; }
done

work=$(mktemp -d) || exit 1
xvfb=
manager=
program=
finish() {
  [ -n "$program" ] && kill "$program" 2>/dev/null
  [ -n "$manager" ] && kill "$manager" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
trap 'exit 143' TERM INT HUP

# Seconds since the run started, for the progress lines.
started=$(date +%s)
elapsed() { echo $(($(date +%s) - started)); }

# Waits up to start_limit seconds for a check to pass while the process
# that should make it pass still runs; says what it waited for, and what
# the process printed, when it gives up.
# Usage: wait_for WHAT PID LOG CHECK [ARGUMENTS...]
wait_for() {
  what=$1 pid=$2 log=$3
  shift 3
  tries=0
  until "$@"; do
    if ! kill -0 "$pid" 2>/dev/null; then
      say "no $what: the process ended first, printing:"
      cat "$log" >&2
      return 1
    fi
    tries=$((tries + 1))
    if [ "$tries" -gt $((start_limit * 10)) ]; then
      say "no $what within $start_limit s"
      return 1
    fi
    sleep 0.1
  done
}
display_reported() { grep -qx '[0-9][0-9]*' "$work/display" 2>/dev/null; }
manager_ready() { timeout 5 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }

# Starts Xvfb and openbox on it. A display can be taken from under a fresh
# server by an X server started outside these runs (one started by hand on
# a fixed number, whose failure cleans up that number's socket): openbox then
# cannot open it. That start is said, with the server's log, and tried again
# on a new display a bounded number of times.
start_display() {
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb=$!
  wait_for "display number from Xvfb" "$xvfb" "$work/xvfb.log" display_reported || return 2
  DISPLAY=:$(cat "$work/display")
  export DISPLAY
  say "Xvfb on display $DISPLAY ($screen) after $(elapsed) s"

  openbox >"$work/openbox.log" 2>&1 &
  manager=$!
  wait_for "window manager (openbox) on display $DISPLAY" "$manager" "$work/openbox.log" manager_ready && return 0
  say "Xvfb on $DISPLAY printed:"
  cat "$work/xvfb.log" >&2
  kill "$manager" "$xvfb" 2>/dev/null
  wait "$manager" "$xvfb" 2>/dev/null
  manager= xvfb=
  return 1
}
attempt=1
until start_display; do
  [ $? -eq 2 ] && exit 1
  if [ "$attempt" -ge 3 ]; then
    say "no display with a window manager after $attempt starts"
    exit 1
  fi
  attempt=$((attempt + 1))
  say "starting a new display (start $attempt of 3)"
done
say "openbox took display $DISPLAY after $(elapsed) s; running $1 (at most $limit s)"

# In the background, so that a TERM to this script reaches the program too.
timeout -k 10 "$limit" "$@" <&0 &
program=$!
wait "$program"
status=$?
program=
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
  say "$1 did not end within $limit s: stopped"
  exit 1
fi
say "$1 ended with status $status after $(elapsed) s"
exit "$status"
