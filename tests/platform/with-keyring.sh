#!/usr/bin/env bash
# with-keyring.sh COMMAND... : runs COMMAND on a private session bus with an unlocked
# throw-away gnome-keyring. DISPLAY is unset on purpose: with a display, a locked keyring
# would open a prompt and hang.
set -euo pipefail
if [ -z "${KEYRING_INNER:-}" ]; then
  T=$(mktemp -d); mkdir -m 700 "$T/run"; trap 'rm -rf "$T"' EXIT
  env -u DISPLAY HOME="$T" XDG_DATA_HOME="$T/data" XDG_RUNTIME_DIR="$T/run" KEYRING_INNER=1 \
    dbus-run-session -- bash "$0" "$@"
  exit $?
fi
printf 'test-only-password' | gnome-keyring-daemon --unlock --components=secrets > /dev/null
"$@"
