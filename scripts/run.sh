#!/usr/bin/env bash
# Installs, builds and starts the app against the configured services.
# With --demo: starts the demo world (every service on 127.0.0.1, a generated catalogue),
# points every service setting at it and starts the app there; without a display it runs a
# scripted tour offscreen instead, writes its screenshots and ends with a one-line verdict.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" != "--demo" ]; then
  bash scripts/build.sh --target trevanto
  exec ./build/src/trevanto "$@"
fi
shift
# With a display the app runs; without one, the scripted tour: only what runs is built.
windowed=false
if [ "${QT_QPA_PLATFORM:-}" != "offscreen" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  windowed=true
fi
targets=(trevanto trevanto-demo-world)
if [ "$windowed" = false ]; then targets+=(trevanto-tour); fi
if [ ! -x build/src/trevanto ]; then
  echo "First run: building the app and the demo world. On a clean clone this compiles a few hundred"
  echo "files and takes several minutes (JOBS=<n> limits the compiler jobs; default: one per core)."
fi
bash scripts/build.sh --target "${targets[@]}"
source scripts/demo-world.sh
start_demo_world build/demo-home
if [ "$windowed" = true ]; then
  # A home of its own, as the tour has: the demo's downloads (Documents/My Downloads) and
  # everything else it writes stay under build/demo-home/. The display's and the sound server's
  # cookies are still found in the user's home.
  demo_home="$PWD/$TREVANTO_DATA_DIR/home"
  mkdir -p "$demo_home"
  export XAUTHORITY="${XAUTHORITY:-$HOME/.Xauthority}"
  if [ -z "${PULSE_COOKIE:-}" ] && [ -f "$HOME/.config/pulse/cookie" ]; then export PULSE_COOKIE="$HOME/.config/pulse/cookie"; fi
  echo "The demo's home (its downloads under Documents/My Downloads): $demo_home"
  HOME="$demo_home" ./build/src/trevanto "$@"
else
  echo "No display found: running the scripted tour offscreen instead (screenshots in build/demo-tour)."
  ./build/demo/trevanto-tour --out build/demo-tour
fi
