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

# Xvfb picks a free display itself and writes its number.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xpid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "skipped: Xvfb did not start"; cat "$work/xvfb.log"; exit 77; }
display=":$(head -n1 "$work/display")"

DISPLAY=$display openbox --sm-disable >"$work/openbox.log" 2>&1 &
wmpid=$!
# The window manager is up once it has claimed the screen.
for _ in $(seq 100); do
  DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.05
done
kill -0 "$wmpid" 2>/dev/null || { echo "skipped: openbox did not start"; cat "$work/openbox.log"; exit 77; }

DISPLAY=$display QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work" "$@"
