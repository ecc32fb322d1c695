#!/usr/bin/env bash
# Installs every Debian package that the build, the game and the tests need.
# Runs apt-get only when something is missing; uses sudo when not root.
set -euo pipefail

# Packages are installed without their recommendations, so anything the game relies on at run
# time is named here too: the certificates for HTTPS, the program that opens web addresses.
PACKAGES=(
  # build
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  nlohmann-json3-dev libpugixml-dev libcurl4-openssl-dev
  # tests and benchmarks (the loopback HTTP server of the tests is cpp-httplib)
  libcpp-httplib-dev libgtest-dev libgmock-dev googletest libbenchmark-dev
  # the art and the sounds made at build time, from the flare-game files converted with sox
  flare-game sox libsox-fmt-base libsox-fmt-mp3
  # the game at run time
  fonts-dotgothic16 fonts-unifont fonts-dejavu-core fonts-noto-cjk ca-certificates xdg-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
if ! command -v apt-get >/dev/null 2>&1; then
  echo "install-deps: apt-get is not here (this script knows only Debian and its relatives)." >&2
  echo "install-deps: install these packages, or what your system calls them, then run this again:" >&2
  echo "  ${missing[*]}" >&2
  exit 1
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    SUDO="sudo"
  else
    echo "install-deps: these packages are missing and I am not root and there is no sudo:" >&2
    echo "  ${missing[*]}" >&2
    echo "install-deps: install them with your package manager, then run this again." >&2
    exit 1
  fi
fi

export DEBIAN_FRONTEND=noninteractive
if ! $SUDO apt-get update -qq; then
  echo "install-deps: apt-get update failed; check the network and the package sources." >&2
  exit 1
fi
if ! $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
  echo "install-deps: could not install: ${missing[*]}" >&2
  exit 1
fi
