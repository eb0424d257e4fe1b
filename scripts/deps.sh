#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (run with bash by run.sh and test.sh).
# Extra packages can be passed as arguments.
set -euo pipefail

QZ_PACKAGES=(
  cmake g++ ninja-build pkg-config
  libgtest-dev libgmock-dev
  zlib1g-dev libpng-dev libjpeg-dev libgdal-dev libcminpack-dev
  libpugixml-dev libzip-dev
  libaravis-dev libusb-1.0-0-dev libxml2-utils
  "$@"
)

missing=()
for p in "${QZ_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
