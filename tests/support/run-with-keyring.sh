#!/usr/bin/env bash
# Runs one test inside a private D-Bus session with an unlocked gnome-keyring (a real Secret
# Service), in an isolated temporary HOME. The keyring's password comes in on stdin.
set -u
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/run-isolated.sh" dbus-run-session -- bash -c '
    set -u
    eval "$(printf "tovrela-test" | gnome-keyring-daemon --unlock --components=secrets)"
    "$@"
    status=$?
    exit $status
' tovrela-keyring-session "$@"
