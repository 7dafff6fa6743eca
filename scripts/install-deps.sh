#!/usr/bin/env bash
# Installs every Debian package the project needs. Safe to run again: packages
# already present are skipped, and the package lists are refreshed at most once.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev libqt6opengl6-dev libgl-dev libxcb1-dev
  libxml2-dev libsqlite3-dev libicu-dev nlohmann-json3-dev libcpp-httplib-dev libmicrohttpd-dev libssl-dev libcurl4-openssl-dev zlib1g-dev libpsl-dev publicsuffix
  libjpeg-dev libpng-dev libfontconfig-dev
  libmpv-dev libavformat-dev libprotobuf-dev protobuf-compiler libavahi-client-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-dejavu-core dbus
  ffmpeg
  at-spi2-core python3-pyatspi xdotool
  desktop-file-utils appstream
  xvfb
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
