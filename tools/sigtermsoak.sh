#!/usr/bin/env bash
# SIGTERM at random moments of sessions against the USB stand-in: a 1 ms
# chip whose two ports are inputs, with late spells of about half a second,
# unplugs and replugs (some replugged late) once it is read, the quit coming
# anywhere among them (one run in ten during the start-up). Every run must
# end with status 0; a core is kept in the run's folder.
#   tools/sigtermsoak.sh BIN [runs=200] [parallel=2] [longest session ms=20000]
# BIN: the folder of Tavrex and libusbstandin.so (build/bin, or the bin of a
# sanitizer build, whose reports land in the run's out.log).
# Prints a line a run (number, status, ms to the quit, the chip's opens and
# the seconds its inputs were read, the events sent) and
# a summary; the runs' folders are kept where a run failed.
set -uo pipefail
BIN="$(cd "$1" && pwd)"
RUNS="${2:-200}"
PARALLEL="${3:-2}"
LONGEST="${4:-20000}"
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
OUT="$(mktemp -d /tmp/sigtermsoak.XXXXXX)"
echo "runs in $OUT"

run() {
  local n=$1
  local dir="$OUT/run$n"
  mkdir -p "$dir"
  ln "$BIN/Tavrex" "$dir/" 2>/dev/null || cp "$BIN/Tavrex" "$dir/"
  cp -r "$ROOT/data/." "$dir/"
  mkfifo "$dir/usb"
  exec 7<>"$dir/usb"
  local quitAt=$((1500 + (RANDOM * 32768 + RANDOM) % (LONGEST - 1500)))
  (
    cd "$dir" || exit 99
    ulimit -c unlimited
    exec env QT_QPA_PLATFORM=offscreen LD_PRELOAD="$BIN/libusbstandin.so" USBSTANDIN_COMMANDS="$dir/usb" \
      USBSTANDIN_CONFIG=24 USBSTANDIN_MODEL="Vextor 1024" USBSTANDIN_LOG="$dir/usb.log" ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:verify_asan_link_order=0}" \
      ./Tavrex >"$dir/out.log" 2>&1
  ) &
  local pid=$! now=0 events=""
  # Most sessions begin once the chip is read (a second of reads logged);
  # one in ten is quit during the start-up instead.
  if [ $((RANDOM % 10)) -ne 0 ]; then
    for _ in $(seq 600); do grep -q " reads " "$dir/usb.log" 2>/dev/null && break; sleep 0.1; done
    events=" reading"
  fi
  # Events every 300-1800 ms until the quit: a late spell (late 6, then 0
  # about 500 ms later), an unplug and a replug 1-3 s later, or nothing.
  local lateOff=-1 replugAt=-1
  while [ "$now" -lt "$quitAt" ]; do
    local step=$((50 + RANDOM % 200))
    sleep "$(printf '0.%03d' "$step")"
    now=$((now + step))
    if [ "$lateOff" -ge 0 ] && [ "$now" -ge "$lateOff" ]; then echo "late 0" >&7; lateOff=-1; events+=" ontime@$now"; fi
    if [ "$replugAt" -ge 0 ] && [ "$now" -ge "$replugAt" ]; then
      if [ $((RANDOM % 3)) -eq 0 ]; then echo "replug late" >&7; events+=" repluglate@$now"; else echo "replug" >&7; events+=" replug@$now"; fi
      replugAt=-1
    fi
    if [ "$lateOff" -lt 0 ] && [ "$replugAt" -lt 0 ]; then
      case $((RANDOM % 8)) in
        0|1) echo "late 6" >&7; lateOff=$((now + 450 + RANDOM % 150)); events+=" late@$now" ;;
        2) echo "unplug" >&7; replugAt=$((now + 1000 + RANDOM % 2000)); events+=" unplug@$now" ;;
      esac
    fi
  done
  kill -TERM "$pid" 2>/dev/null
  local status
  wait "$pid"
  status=$?
  exec 7>&-
  local core=""
  ls "$dir"/core* >/dev/null 2>&1 && core=" core"
  grep -q "ERROR: AddressSanitizer\|runtime error:" "$dir/out.log" && core+=" sanitizer-report"
  # How far the session got: the chip's opens and the seconds it was read.
  local opens reads
  opens=$(grep -c " open$" "$dir/usb.log" 2>/dev/null)
  reads=$(grep -c " reads " "$dir/usb.log" 2>/dev/null)
  echo "run $n status $status quit@$quitAt$core opens ${opens:-0} read-seconds ${reads:-0} events:$events"
  if [ "$status" -eq 0 ] && [ -z "$core" ]; then rm -rf "$dir"; fi
}

{
  for ((i = 1; i <= RUNS; i++)); do
    run "$i" &
    while [ "$(jobs -rp | wc -l)" -ge "$PARALLEL" ]; do sleep 0.2; done
  done
  wait
} | tee "$OUT/runs.txt"
ok=$(grep -c " status 0 quit@[0-9]* opens" "$OUT/runs.txt" || true)
echo "$ok of $RUNS runs ended with status 0, no core, no sanitizer report ($OUT/runs.txt)"
