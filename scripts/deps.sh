#!/usr/bin/env bash
# Installs the Debian packages Zorps builds and runs with. Does nothing when they are all present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libsdl2-mixer-dev fonts-dejavu-core
  libstb-dev zlib1g-dev nlohmann-json3-dev libtoml11-dev libpcg-cpp-dev
  libenet-dev libboost-dev libmsgpack-cxx-dev libssl-dev libcurl4-openssl-dev
  libcpp-httplib-dev libsqlite3-dev libsodium-dev openssl lame libmp3lame-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  espeak-ng xvfb xauth xdotool python3 clang libclang-rt-14-dev
  emscripten nodejs chromium
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "deps: installing ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
