#!/usr/bin/env bash
# Renders every screen of the app against the demo world (phone profile) into docs/screenshots.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
# Screens that need no services are drawn by their tests (every *Screenshots suite).
QT_QPA_PLATFORM=offscreen TREVANTO_SCREENSHOTS_DIR="$PWD/docs/screenshots" TREVANTO_SCREENSHOT_DIR="$PWD/docs/screenshots" \
  ctest --test-dir build -R '^([A-Za-z]*Screenshots|ControlsSheet)\.' --output-on-failure >/dev/null
# The rest by the tour of the app against the demo world.
source scripts/demo-world.sh
start_demo_world build/screenshots-home
./build/demo/trevanto-tour --out docs/screenshots
