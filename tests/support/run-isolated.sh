#!/usr/bin/env bash
# Runs one test with HOME and every XDG folder inside a fresh temporary folder, so no test
# ever reads or writes a real home. The folder is removed afterwards.
set -u
root=$(mktemp -d "${TMPDIR:-/tmp}/tovrela-test-XXXXXX")
trap 'rm -rf "$root"' EXIT
export HOME="$root/home"
export XDG_CONFIG_HOME="$HOME/.config"
export XDG_DATA_HOME="$HOME/.local/share"
export XDG_CACHE_HOME="$HOME/.cache"
export XDG_STATE_HOME="$HOME/.local/state"
export XDG_RUNTIME_DIR="$root/runtime"
export TMPDIR="$root/tmp"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" "$TMPDIR" \
    "$HOME/Documents"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
# Documents must resolve inside the temporary home even without xdg-user-dirs.
printf 'XDG_DOCUMENTS_DIR="$HOME/Documents"\n' > "$XDG_CONFIG_HOME/user-dirs.dirs"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export QT_QUICK_BACKEND="${QT_QUICK_BACKEND:-software}"
export TOVRELA_TEST_ROOT="$root"
unset DBUS_SESSION_BUS_ADDRESS
"$@"
