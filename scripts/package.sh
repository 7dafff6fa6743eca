#!/usr/bin/env bash
# Builds the Debian package of the app into build-package/ (trevanto_<version>_<arch>.deb) and
# runs lintian on it. The package is made by CPack from a Release build of the app alone (no tests,
# benchmarks or demo world); its dependencies come from the binary's libraries (dpkg-shlibdeps).
# With --install, then installs it with apt (as `apt install ./build-package/trevanto_*.deb`).
set -euo pipefail
install=false
if [ "${1:-}" = "--install" ]; then install=true; fi
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# What packaging needs besides the build: dpkg-shlibdeps (dpkg-dev), file, lintian.
missing=()
for p in dpkg-dev file lintian; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
if [ ${#missing[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
dir=${PACKAGE_BUILD_DIR:-build-package}
launcher=()
if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTREVANTO_BUILD_TESTS=OFF -DTREVANTO_BUILD_BENCH=OFF \
  "${launcher[@]}" >/dev/null
cmake --build "$dir" --parallel "${JOBS:-$(nproc 2>/dev/null || echo 2)}"
rm -f "$dir"/trevanto_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
deb=$(ls "$dir"/trevanto_*.deb)
echo "Package: $deb"
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends
lintian --fail-on error "$deb"
echo "lintian: no error"
if $install; then
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "$PWD/$deb"
fi
