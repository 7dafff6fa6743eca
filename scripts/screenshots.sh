#!/usr/bin/env bash
# Renders every screen of the app against the demo world (phone profile) into docs/screenshots.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --target trevanto-demo-world trevanto-tour
source scripts/demo-world.sh
start_demo_world build/screenshots-home
rm -f docs/screenshots/*.png
./build/demo/trevanto-tour --out docs/screenshots
