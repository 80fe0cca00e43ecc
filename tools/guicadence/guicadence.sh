#!/usr/bin/env bash
# The Art-Net output of the real program driven in an X server, as an operator
# sees it: installs what is missing (Xvfb and xdotool too), builds, writes the
# mixed rig's show into a folder of its own and prints the table.
#   tools/guicadence/guicadence.sh [repeats=3] [save save2 editsave editsave2 release start99 crossfade patch
#                                  video m2ts stopclick mediaopen editcancel]
# GUICADENCE_DISPLAY (default 97): the X server's display number, so that two
# runs can go side by side.
set -euo pipefail
EXTRA_PACKAGES=(xvfb xdotool)
source "$(dirname "${BASH_SOURCE[0]}")/../setup.sh"

RUN="$(mktemp -d /tmp/guicadence.XXXXXX)"
trap 'rm -rf "$RUN"' EXIT
# The program's working folder is its own folder: a copy, so that its
# settings and saves stay out of build/bin.
cp "$BIN/Tavrex" "$RUN/"
cp -r "$ROOT/data/." "$RUN/"
"$BIN/guicadence" prepare "$RUN"

# A network namespace of its own with the loopback interface alone: nothing
# the program sends (its node search goes to a broadcast address) can leave
# the machine. The X server runs in it too.
UNSHARE=(unshare -n)
[ "$(id -u)" -eq 0 ] || UNSHARE=(unshare -rn)
"${UNSHARE[@]}" bash -s "$BIN/guicadence" "$RUN" "$@" <<'INNER'
set -euo pipefail
TOOL="$1"; RUN="$2"; shift 2
ip link set lo up
SCREEN="${GUICADENCE_DISPLAY:-97}"
if [ -e "/tmp/.X11-unix/X$SCREEN" ]; then
  echo "display :$SCREEN is taken: set GUICADENCE_DISPLAY to a free one" >&2
  exit 1
fi
Xvfb ":$SCREEN" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
trap 'kill $XVFB 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$SCREEN" ] && break; sleep 0.1; done
uptime
DISPLAY=":$SCREEN" "$TOOL" run "$RUN" "$@"
uptime
INNER
