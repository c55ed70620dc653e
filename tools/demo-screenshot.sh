#!/usr/bin/env bash
# Retakes docs/demo.png: ./run on a virtual X server (Xvfb), the program's window as the
# screen shows it. Installs Xvfb, xwd, xwininfo and netpbm first when they are missing
# (needs root or sudo). Arguments and KELMO_* variables go to ./run.
set -euo pipefail
SRC=$(cd "$(dirname "$0")/.." && pwd)
OUT=$SRC/docs/demo.png
# The window's size: the screen is made just as large.
SIZE=1280x800

MISSING=0
for TOOL in Xvfb xwd xwininfo xwdtopnm pnmtopng; do
  command -v "$TOOL" >/dev/null || MISSING=1
done
if [ "$MISSING" = 1 ]; then
  SUDO=""
  [ "$(id -u)" = 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends xvfb x11-apps x11-utils netpbm
fi

# A display number nobody uses.
N=90
while [ -e /tmp/.X11-unix/X$N ] || [ -e /tmp/.X$N-lock ]; do N=$((N + 1)); done
Xvfb :$N -screen 0 ${SIZE}x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
RUN=""
cleanup() {
  # Ending the program lets ./run stop its server.
  if [ -n "$RUN" ]; then
    PROGRAM=$(pgrep -P "$RUN" -x kelmo || true)
    [ -z "$PROGRAM" ] || kill "$PROGRAM" 2>/dev/null || true
    wait "$RUN" 2>/dev/null || true
  fi
  kill "$XVFB" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=:$N
for _ in $(seq 1 100); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done

"$SRC/run" "$@" &
RUN=$!
# The build may take a while on a fresh checkout; then the window appears.
# The main form's caption names the statement's file once it is open: "Morvex - Baza:
# "kelmo_demo" [.../sprzedaz.sqb]".
until xwininfo -root -tree 2>/dev/null | grep -q 'sprzedaz.sqb\]'; do
  kill -0 "$RUN" 2>/dev/null || { echo "demo-screenshot: ./run ended before its window showed the cube" >&2; exit 1; }
  sleep 0.5
done
# The cube is built right after: give it time to paint.
sleep 5
xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$OUT.tmp"
mv "$OUT.tmp" "$OUT"
echo "demo-screenshot: wrote $OUT"
