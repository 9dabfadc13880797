#!/bin/sh
# Runs the given command inside a private D-Bus session whose gnome-keyring is unlocked, in a fresh
# home, so QtKeychain talks to a real secret service and nothing touches the caller's keyring.
exec dbus-run-session -- sh -c '
  HOME=$(mktemp -d) && export HOME
  export XDG_DATA_HOME="$HOME/.local/share"
  echo some-password | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  "$@"
  status=$?
  rm -rf "$HOME"
  exit $status
' sh "$@"
