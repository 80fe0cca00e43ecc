#!/usr/bin/env bash
# Shared by run.sh and test.sh: installs missing Debian packages, then
# configures and builds into build/. Sourced, not run.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PACKAGES=(qtbase5-dev qtmultimedia5-dev libqt5multimedia5-plugins gstreamer1.0-plugins-good gstreamer1.0-libav
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev libswscale-dev
  librtmidi-dev libmbedtls-dev libftdi1-dev qtkeychain-qt5-dev fonts-liberation2
  # Glyphs for the Chinese, Korean and Japanese texts and language names.
  fonts-wqy-zenhei
  pkg-config cmake g++ ccache libbenchmark-dev zlib1g-dev qtbase5-private-dev
  # Pictures: PNG, JPEG and TIFF decoded by the libraries directly.
  libpng-dev libjpeg62-turbo-dev libtiff-dev)
# Whoever sources this may ask for more (test.sh: tools only the tests use).
PACKAGES+=(${EXTRA_PACKAGES[@]+"${EXTRA_PACKAGES[@]}"})

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get -o DPkg::Lock::Timeout=600 update
  $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
fi

# Paths under the source folder are cached relative to it: a clone elsewhere
# hits the compiler cache.
export CCACHE_BASEDIR="$ROOT"
BUILD="$ROOT/build"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD" -j "$(nproc)"

# The working folder is the executable's folder.
BIN="$BUILD/bin"
mkdir -p "$BIN"/{Profiles,System,Projects,Media,Manuals}
# Gobo and pattern pictures are the installation's; the folders may stay empty.
mkdir -p "$BIN"/System/Gobos/{Classic,Color,Filter,Glass} "$BIN"/System/Patterns
if [ -d "$ROOT/data" ]; then
  cp -r "$ROOT/data/." "$BIN/"
fi
