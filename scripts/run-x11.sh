#!/usr/bin/env bash
# Runs a command on a private Xvfb display (picked by xvfb-run -a) with openbox managing it,
# so _NET_ACTIVE_WINDOW and focus behave as on a desktop. Cleans up every process it starts.
# TOVRA_X11_SCREEN picks the screen size (default 1280x1024; the tests also pass on 1366x768).
set -euo pipefail
if [ -z "${TOVRA_IN_XVFB:-}" ]; then
  export TOVRA_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 ${TOVRA_X11_SCREEN:-1280x1024}x24 -nolisten tcp" "$0" "$@"
fi

openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true' EXIT

# Wait (bounded) until the window manager has announced itself on the root window.
deadline=$((SECONDS + 20))
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
  if [ "$SECONDS" -ge "$deadline" ]; then echo "run-x11: openbox did not start" >&2; exit 1; fi
  sleep 0.1
done
"$@"
