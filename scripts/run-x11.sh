#!/usr/bin/env bash
# Runs a command on a private Xvfb display with openbox managing it, so _NET_ACTIVE_WINDOW and
# focus behave as on a desktop. Cleans up every process it starts.
# Xvfb picks the first free display itself (-displayfd), so any number of these can start at
# once: every x11 test runs through this script with a server of its own (see TovraTesting).
# TOVRA_X11_SCREEN picks the screen size (default 1280x1024; the tests also pass on 1366x768).
# TOVRA_X11_MONITORS ("1366x768,1920x1080") splits one wide screen into monitors side by side,
# tops aligned, the first the primary: the screen is as wide as all of them and as high as the
# highest (what lies below a lower one is on no monitor), and Qt sees one QScreen per monitor.
set -euo pipefail

work=$(mktemp -d "${TMPDIR:-/tmp}/tovra-x11-XXXXXX")
server=""
wm=""
cleanup() {
  for pid in $wm $server; do
    kill "$pid" 2>/dev/null || true
    # A window manager signalled while it starts can stay up (seen on a loaded machine, its
    # handler run, its main loop never left): it gets a moment, then is killed outright, so
    # the script never waits for it forever.
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The server accepts every cookie of its -auth file whatever display the entry names; the
# clients look one up by their display number, which is added once the server has chosen it.
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
: >"$work/auth"
xauth -q -f "$work/auth" add :0 . "$cookie"
mkfifo "$work/displayfd"
screen_size=${TOVRA_X11_SCREEN:-1280x1024}
monitors=()
server_options=()
if [ -n "${TOVRA_X11_MONITORS:-}" ]; then
  # The monitors are set by clients that go before the window manager comes: without this the
  # server would reset, monitors and all, when the last of them leaves.
  server_options=(-noreset)
  IFS=',' read -r -a monitors <<<"$TOVRA_X11_MONITORS"
  total_width=0
  max_height=0
  for monitor in "${monitors[@]}"; do
    total_width=$((total_width + ${monitor%x*}))
    [ "${monitor#*x}" -gt "$max_height" ] && max_height=${monitor#*x}
  done
  screen_size="${total_width}x${max_height}"
fi
Xvfb -displayfd 3 -screen 0 "${screen_size}x24" "${server_options[@]}" -nolisten tcp -auth "$work/auth" \
  3>"$work/displayfd" 2>"$work/xvfb.log" &
server=$!
# Xvfb writes the display number once it accepts clients; a server that fails closes the pipe.
exec 4<"$work/displayfd"
if ! read -r -t 20 -u 4 number; then
  echo "run-x11: Xvfb did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
exec 4<&-
display=":$number"
xauth -q -f "$work/auth" add "$display" . "$cookie"
export DISPLAY="$display" XAUTHORITY="$work/auth"

# The monitors exist before the window manager starts, so it places windows on them.
if [ "${#monitors[@]}" -gt 0 ]; then
  output=$(xrandr --query | awk '/ connected/ { print $1; exit }')
  left=0
  index=0
  for monitor in "${monitors[@]}"; do
    width=${monitor%x*}
    height=${monitor#*x}
    # At 96 dots per inch; the first monitor takes the server's one output (and so replaces the
    # monitor that output made), the others none.
    geometry="$width/$((width * 254 / 960))x$height/$((height * 254 / 960))+$left+0"
    if [ "$index" -eq 0 ]; then
      xrandr --setmonitor "tovra-$index" "$geometry" "$output" >/dev/null
    else
      xrandr --setmonitor "tovra-$index" "$geometry" none >/dev/null
    fi
    left=$((left + width))
    index=$((index + 1))
  done
fi

openbox --sm-disable >/dev/null 2>"$work/openbox.log" &
wm=$!
deadline=$((SECONDS + 20))
# Wait (bounded) until the window manager has announced itself on the root window. One that
# went away before that (it happens, rarely, on a loaded machine) is started again.
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
  if [ "$SECONDS" -ge "$deadline" ]; then
    echo "run-x11: openbox did not start" >&2
    cat "$work/openbox.log" >&2
    exit 1
  fi
  if ! kill -0 "$wm" 2>/dev/null; then
    wait "$wm" 2>/dev/null || true
    openbox --sm-disable >/dev/null 2>>"$work/openbox.log" &
    wm=$!
  fi
  sleep 0.1
done

set +e
"$@"
status=$?
set -e
exit "$status"
