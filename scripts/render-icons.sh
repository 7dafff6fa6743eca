#!/usr/bin/env bash
# Renders the app's icon (resources/icons/trevanto.svg) into the PNG sizes the build installs and
# builds in (resources/icons/png/<size>.png). Run it after changing the drawing; the PNGs are kept
# in the repository, so building needs no SVG renderer. Needs rsvg-convert (librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/.."
for size in 16 24 32 48 64 128 256 512; do
  rsvg-convert --width "$size" --height "$size" --output "resources/icons/png/$size.png" resources/icons/trevanto.svg
done
