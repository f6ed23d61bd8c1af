#!/bin/sh
# Runs a test program against a Secret Service of its own: a private session bus (dbus-run-session) with
# gnome-keyring's secret component on it, in a throwaway home, so that no real keyring is ever touched.
# Exits 77 (skipped) when neither can be started here.
set -eu
if ! command -v dbus-run-session >/dev/null || ! command -v gnome-keyring-daemon >/dev/null; then
  echo "dbus-run-session or gnome-keyring-daemon is missing: skipped"
  exit 77
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS DISPLAY
dbus-run-session -- sh -c '
  # A password on standard input creates the login keyring, unlocked, as a desktop login would.
  printf "throwaway" | gnome-keyring-daemon --daemonize --unlock --components=secrets >/dev/null || exit 77
  TARNIVO_TEST_SECRET_SERVICE=1 "$1"' sh "$1"
