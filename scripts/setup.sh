#!/usr/bin/env bash
# setup.sh: installs the Debian packages the suite builds and tests with
# (only those missing), then configures and builds everything into build/.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake ninja-build pkg-config git
          libgtest-dev libgmock-dev googletest libbenchmark-dev
          python3-dbf
          qt6-base-dev libzip-dev libcurl4-openssl-dev
          xvfb openbox x11-utils xdotool imagemagick fonts-wqy-microhei qt6-translations-l10n
          fonts-droid-fallback cups printer-driver-cups-pdf poppler-utils
          libssl-dev python3-pyftpdlib libx11-dev libxft-dev libfontconfig-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build build -j"$(nproc)"
