#!/usr/bin/env bash
# The Art-Net output of the real program driven in an X server, as an operator
# sees it: installs what is missing (Xvfb and xdotool too), builds, writes the
# mixed rig's show into a folder of its own and prints the table.
#   tools/guicadence/guicadence.sh [repeats=3] [save save2 editsave editsave2 release start99 crossfade patch
#                                  video m2ts stopclick mediaopen editcancel steps import importreturn
#                                  firstcrossfade replug repluglate replugsilent]
# GUICADENCE_DISPLAY (default 97): the X server's display number, so that two
# runs can go side by side.
# GUICADENCE_PROGRAM_CPUS, GUICADENCE_AUX_CPUS (taskset lists, e.g. 0-2 and
# 3-4): the program's cores, and those of the rest (the X server, xdotool, the
# tool's nodes, dumpcap), so that neither takes the other's.
# GUICADENCE_LOAD=busy or both: the operations beside one busy thread on each
# core outside GUICADENCE_PROGRAM_CPUS (both: quiet, then busy, tabled apart);
# the program and the X server then run at nice -10.
# GUICADENCE_CUSTOM_FADE=0: the show's scenes without their 2 s custom fades.
# replug, repluglate, replugsilent: the program alone runs with the USB
# stand-in (build/bin/libusbstandin.so) preloaded in place of libftdi1 and
# libusb, and only when one of them is asked for.
# dumpcap captures the ArtDmx frames on the loopback interface beside the
# tool's nodes: a second table of the same windows from the kernel's stamps.
set -euo pipefail
EXTRA_PACKAGES=(xvfb xdotool tshark)
source "$(dirname "${BASH_SOURCE[0]}")/../setup.sh"

case " $* " in
  *" replug "*|*" repluglate "*|*" replugsilent "*) export GUICADENCE_USBSTANDIN="$BIN/libusbstandin.so" ;;
esac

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
# Art-Net's own network on it too, where the program sends its polls.
ip addr add 2.0.0.1/8 dev lo
SCREEN="${GUICADENCE_DISPLAY:-97}"
if [ -e "/tmp/.X11-unix/X$SCREEN" ]; then
  echo "display :$SCREEN is taken: set GUICADENCE_DISPLAY to a free one" >&2
  exit 1
fi
AUX=()
[ -z "${GUICADENCE_AUX_CPUS:-}" ] || AUX=(taskset -c "$GUICADENCE_AUX_CPUS")
"${AUX[@]}" Xvfb ":$SCREEN" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
# Beside busy cores the X server, which the program waits for, keeps its turn.
[ -z "${GUICADENCE_LOAD:-}" ] || renice -n -10 -p $XVFB >/dev/null 2>&1 || echo "the X server's priority stays" >&2
CAPTURE="$RUN/artdmx.pcapng"
"${AUX[@]}" dumpcap -q -i lo -f "udp dst port 6454" -B 64 -w "$CAPTURE" 2>"$RUN/dumpcap.log" &
DUMPCAP=$!
trap 'kill $XVFB $DUMPCAP 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$SCREEN" ] && [ -e "$CAPTURE" ] && break; sleep 0.1; done
echo "cores: Xvfb $(taskset -pc $XVFB | sed 's/.*: //'), dumpcap $(taskset -pc $DUMPCAP | sed 's/.*: //')"
uptime
status=0
DISPLAY=":$SCREEN" "${AUX[@]}" "$TOOL" run "$RUN" "$@" || status=$?
kill -INT $DUMPCAP
wait $DUMPCAP || true
grep -i dropped "$RUN/dumpcap.log" || true
wire=0
"${AUX[@]}" "$TOOL" wire "$RUN" "$CAPTURE" || wire=$?
[ "$status" -ne 0 ] || status=$wire
uptime
exit $status
INNER
