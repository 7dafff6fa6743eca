#!/usr/bin/env bash
# Installs the Debian packages the project needs and builds everything into ./build (or the
# targets given: `bash scripts/build.sh --target trevanto`).
# JOBS=<n> limits the compiler jobs run at once (default: one per core); a first build on a
# clean clone compiles a few hundred files and takes several minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "JOBS must be a whole number of jobs, 1 or more (it is \"$jobs\")." >&2
  exit 2
fi
launcher=()
if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "${BUILD_DIR:-build}" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" "${launcher[@]}" >/dev/null
cmake --build "${BUILD_DIR:-build}" --parallel "$jobs" "$@"
