#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program: ./run.sh [show.kv3]
set -euo pipefail
source "$(dirname "$0")/tools/setup.sh"
ARGS=()
if [ $# -gt 0 ]; then ARGS=("$(realpath "$1")"); fi
cd "$BIN"
exec ./Tavrex "${ARGS[@]}"
