#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
# tshark: an independent Art-Net decoder for the output tests; openssl: the
# download tests make their own CA and server certificate; perl (not only the
# base of a minimal system): the picture reads check walks the sources.
EXTRA_PACKAGES=(tshark openssl perl)
source "$(dirname "$0")/tools/setup.sh"
export QT_QPA_PLATFORM=offscreen
cd "$BUILD"
ctest --output-on-failure --no-tests=error -j "$(nproc)"
