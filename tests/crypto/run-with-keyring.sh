#!/bin/sh
# Runs a test program against a Secret Service of its own: a private D-Bus session holding a
# gnome-keyring daemon whose login keyring is unlocked with a throw-away password, in a
# throw-away home. Everything started here is stopped before it exits.
set -eu

if [ "${TOVRA_PRIVATE_KEYRING:-}" != "1" ]; then
    export TOVRA_PRIVATE_KEYRING=1
    exec dbus-run-session -- "$0" "$@"
fi

home=$(mktemp -d "${TMPDIR:-/tmp}/tovra-keyring-XXXXXX")
daemon=""
cleanup() {
    if [ -n "$daemon" ]; then
        kill "$daemon" 2>/dev/null || true
        wait "$daemon" 2>/dev/null || true
    fi
    rm -rf "$home"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
export XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME"
chmod 700 "$XDG_RUNTIME_DIR"

printf '%s' "tovra-test-$$" | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
daemon=$!
# Wait, with a deadline, until the daemon owns the Secret Service name on this bus.
gdbus wait --session --timeout 20 org.freedesktop.secrets

set +e
"$@"
status=$?
set -e
exit "$status"
