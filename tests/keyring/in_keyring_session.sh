#!/usr/bin/env bash
# Runs a test program in a home folder of its own, inside a private D-Bus session in which GNOME
# Keyring serves the Secret Service with an unlocked login keyring, as on a desktop after log-in.
# Usage: in_keyring_session.sh PROGRAM [ARGS...]
#
# Where dbus-run-session or gnome-keyring-daemon is missing (scripts/setup.sh installs both), the
# program runs without a session and its keyring tests skip with a message.
set -u
program=${1:?usage: in_keyring_session.sh PROGRAM [ARGS...]}
shift

home=$(mktemp -d "${TMPDIR:-/tmp}/velmora-keyring-XXXXXX")
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/run" "$home/tmp"
chmod 700 "$home/run"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
export XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/run" TMPDIR="$home/tmp"
unset DBUS_SESSION_BUS_ADDRESS VELMORA_BRAVE_KEY

if ! command -v dbus-run-session >/dev/null || ! command -v gnome-keyring-daemon >/dev/null; then
    echo "in_keyring_session: dbus-run-session or gnome-keyring-daemon is missing: no keyring session"
    "$program" "$@"
    exit $?
fi

export VELMORA_KEYRING_SESSION=1
# --unlock reads the login keyring's password on stdin, creates that keyring and unlocks it; the
# daemon ends with the session's bus.
dbus-run-session -- bash -c '
    printf %s velmora-test-login | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 1
    exec "$@"' keyring-session "$program" "$@"
