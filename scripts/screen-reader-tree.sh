#!/usr/bin/env bash
# Prints what a screen reader meets in the app (role and name of each control that takes the
# focus) on the login screen, an alert, the lists, the catalogue, a title's details and the
# calendar, then a series' episodes, the Audio sheet and the player in full screen and in a
# window (role, name and value of each focusable control): the app runs against the demo world on the display $DISPLAY with Qt's AT-SPI bridge
# on, on a private session bus with its own accessibility bus; scripts/screen_reader_tree.py
# walks it.
# Needs at-spi2-core, python3-pyatspi and xdotool (scripts/install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ]; then
  echo "Set DISPLAY to an X display (e.g. Xvfb :13 and openbox)." >&2
  exit 1
fi
if [ -z "${TREVANTO_IN_PRIVATE_BUS:-}" ]; then
  exec env TREVANTO_IN_PRIVATE_BUS=1 dbus-run-session -- bash "$0" "$@"
fi
source scripts/demo-world.sh
start_demo_world build/a11y-home
/usr/libexec/at-spi-bus-launcher --launch-immediately &
bus=$!
export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
./build/src/trevanto &
app=$!
trap 'kill $app $bus 2>/dev/null; kill "$DEMO_WORLD_PID" 2>/dev/null; wait 2>/dev/null || true' EXIT
/usr/bin/python3 scripts/screen_reader_tree.py ana@example.com clave-ana k7m2p
