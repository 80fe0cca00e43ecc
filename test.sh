#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
# tshark: an independent Art-Net decoder for the output tests; openssl: the
# download tests make their own CA and server certificate.
EXTRA_PACKAGES=(tshark openssl)
source "$(dirname "$0")/tools/setup.sh"
export QT_QPA_PLATFORM=offscreen
cd "$BUILD"
ctest --output-on-failure --no-tests=error -j "$(nproc)"
