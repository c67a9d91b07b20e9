#!/usr/bin/env bash
# Runs a command on an X server of its own: an Xvfb on the first free display,
# with Qt's xcb platform, ended when the command ends.
#   on_xvfb.sh COMMAND [ARGUMENTS...]
set -euo pipefail
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1920x1200x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true' EXIT
read -r -t 30 -u "$fd" number || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number" QT_QPA_PLATFORM=xcb
"$@"
