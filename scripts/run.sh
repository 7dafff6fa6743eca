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
bash scripts/build.sh --target trevanto trevanto-demo-world trevanto-tour
source scripts/demo-world.sh
start_demo_world build/demo-home
echo "Sign in with the demo account that README.md names (the captcha image shows its answer), or as a guest."
if [ "${QT_QPA_PLATFORM:-}" != "offscreen" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  ./build/src/trevanto "$@"
else
  echo "No display found: running the scripted tour offscreen instead (screenshots in build/demo-tour)."
  ./build/demo/trevanto-tour --out build/demo-tour
fi
