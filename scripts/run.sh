#!/usr/bin/env bash
# Installs, builds and starts the app.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --target trevanto
exec ./build/src/trevanto "$@"
