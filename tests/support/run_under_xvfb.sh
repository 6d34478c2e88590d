#!/usr/bin/env bash
# run_under_xvfb.sh PROGRAM [ARG...]: runs a window test program on the xcb
# platform of a private Xvfb display (1280x800) with openbox as the window
# manager, as an office desktop has one, then stops both. Exits 77 (CTest's
# "skipped") with a message when Xvfb or openbox is missing or will not start.
set -u
command -v Xvfb >/dev/null || { echo "skipped: Xvfb is not installed (apt-get install xvfb)"; exit 77; }
command -v openbox >/dev/null || { echo "skipped: openbox is not installed (apt-get install openbox)"; exit 77; }

work=$(mktemp -d)
xpid=""
wmpid=""
cleanup() {
  [ -n "$wmpid" ] && kill "$wmpid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number. Two servers started
# at the same moment (tests run in parallel) can race for one number and the
# loser goes away: then another try.
start_display() {
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xpid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  [ -s "$work/display" ] || return 1
  display=":$(head -n1 "$work/display")"
  DISPLAY=$display openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wmpid=$!
  # The window manager is up once it has claimed the screen.
  for _ in $(seq 100); do
    DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    kill -0 "$wmpid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$wmpid" 2>/dev/null && kill -0 "$xpid" 2>/dev/null
}

started=""
for attempt in 1 2 3; do
  if start_display; then started=yes; break; fi
  [ -n "$wmpid" ] && kill "$wmpid" 2>/dev/null
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
  wait 2>/dev/null
  wmpid=""
  xpid=""
  sleep 0.$((RANDOM % 9 + 1))
done
if [ -z "$started" ]; then
  echo "skipped: Xvfb with openbox did not start"
  cat "$work/xvfb.log" "$work/openbox.log" 2>/dev/null
  exit 77
fi

DISPLAY=$display QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work" "$@"
