#!/usr/bin/env bash
# Runs lintian on the Debian package that scripts/package.sh built; skipped (77) when none was
# built or lintian is not installed. Any error fails.
# Usage: check-package.sh <folder of the package>
set -euo pipefail
shopt -s nullglob
packages=("$1"/trevanto_*.deb)
if [ ${#packages[@]} -eq 0 ] || ! command -v lintian >/dev/null; then
  echo "no package built (bash scripts/package.sh) or no lintian: skipped"
  exit 77
fi
deb=$(ls -t "${packages[@]}" | head -n1)
out=$(lintian --fail-on error "$deb" 2>&1) || { echo "$out" >&2; exit 1; }
echo "$out"
echo "lintian: no error in $deb"
