#!/usr/bin/env bash
# A private MariaDB server for the tests, the benchmarks and the program.
#
#   tools/mariadb-local.sh start  [DIR [PORT]]   create DIR on first use, start, wait until it answers
#   tools/mariadb-local.sh stop   [DIR]          shut the server down and wait until it is gone
#   tools/mariadb-local.sh status [DIR]          exit 0 when the server answers
#   tools/mariadb-local.sh acquire DIR PORT PID  use the server for process PID: start it, or
#                                                share the one an earlier acquire started
#   tools/mariadb-local.sh release DIR PID       PID is done with it: the server stops when the
#                                                last live process that acquired it releases it
#
# acquire and release let several programs (./run started twice) share one server: it
# stops with the last of them, not under the others. A server started otherwise (start)
# is used and left running. Holders that died without releasing do not count.
#
# DIR defaults to build/mariadb in the checkout, PORT to 33306. The server runs as
# the current user with user root and no password, listens on DIR/s.sock and on
# 127.0.0.1:PORT only, and logs to DIR/server.log. The chosen port is written to
# DIR/port. Needs the Debian packages mariadb-server and mariadb-client.
set -euo pipefail

ACTION=${1:-}
SRC=$(cd "$(dirname "$0")/.." && pwd)
DIR=${2:-$SRC/build/mariadb}
# The server resolves relative paths against its own base folder: make it absolute.
DIR=$(realpath -m "$DIR")
PORT=${3:-33306}
DATA=$DIR/data
SOCK=$DIR/s.sock
PIDFILE=$DIR/server.pid

die() { echo "mariadb-local: $*" >&2; exit 1; }

for TOOL in mariadbd mariadb-install-db mariadb-admin; do
  command -v "$TOOL" >/dev/null 2>&1 || [ -x "/usr/sbin/$TOOL" ] || die "$TOOL not found (install mariadb-server)"
done
MARIADBD=$(command -v mariadbd 2>/dev/null || echo /usr/sbin/mariadbd)

ping_server() {
  mariadb-admin --no-defaults -S "$SOCK" -uroot --connect-timeout=2 ping >/dev/null 2>&1
}

# The processes sharing a server that acquire started: one file per holder, named by its
# process id, under a lock; STARTED marks a server an acquire started.
HOLDERS=$DIR/holders
STARTED=$DIR/started-by-acquire
lock_holders() {
  mkdir -p "$DIR"
  exec 9>"$DIR/holders.lock"
  flock 9
}
prune_holders() {
  local F
  for F in "$HOLDERS"/*; do
    [ -e "$F" ] || continue
    kill -0 "${F##*/}" 2>/dev/null || rm -f "$F"
  done
}
holders_left() { [ -n "$(ls -A "$HOLDERS" 2>/dev/null)" ]; }

case "$ACTION" in
  start)
    mkdir -p "$DIR"
    # The socket path must stay below the system's limit of 107 bytes.
    [ ${#SOCK} -lt 100 ] || die "socket path too long: $SOCK"
    if ping_server; then
      echo "mariadb-local: already running on $SOCK"
      exit 0
    fi
    if [ ! -d "$DATA/mysql" ]; then
      rm -rf "$DATA"
      # A temporary folder of its own: two servers set up at once in the system's
      # /tmp can collide on their temporary tables.
      mkdir -p "$DIR/tmp"
      mariadb-install-db --no-defaults --datadir="$DATA" --user="$(id -un)" --tmpdir="$DIR/tmp" \
        --auth-root-authentication-method=normal >"$DIR/install.log" 2>&1 \
        || { cat "$DIR/install.log" >&2; die "mariadb-install-db failed"; }
    fi
    rm -f "$SOCK" "$PIDFILE"
    echo "$PORT" >"$DIR/port"
    mkdir -p "$DIR/tmp"
    "$MARIADBD" --no-defaults --datadir="$DATA" --tmpdir="$DIR/tmp" --socket="$SOCK" --port="$PORT" \
      --bind-address=127.0.0.1 --user="$(id -un)" --pid-file="$PIDFILE" \
      --log-error="$DIR/server.log" --skip-log-bin --innodb-buffer-pool-size=128M \
      --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci \
      </dev/null >/dev/null 2>&1 9>&- &
    SERVER=$!
    for _ in $(seq 1 300); do
      if ping_server; then
        echo "mariadb-local: running on $SOCK and 127.0.0.1:$PORT"
        exit 0
      fi
      kill -0 "$SERVER" 2>/dev/null || { tail -n 20 "$DIR/server.log" >&2; die "server exited while starting"; }
      sleep 0.1
    done
    tail -n 20 "$DIR/server.log" >&2
    die "server did not answer within 30 s"
    ;;
  stop)
    if ping_server; then
      mariadb-admin --no-defaults -S "$SOCK" -uroot shutdown
    fi
    # shutdown returns once the server has begun to stop; wait for the process.
    if [ -f "$PIDFILE" ]; then
      PID=$(cat "$PIDFILE" 2>/dev/null || true)
      for _ in $(seq 1 300); do
        [ -n "$PID" ] && kill -0 "$PID" 2>/dev/null || break
        sleep 0.1
      done
    fi
    echo "mariadb-local: stopped"
    ;;
  status)
    if ping_server; then
      echo "mariadb-local: running on $SOCK"
    else
      echo "mariadb-local: not running"
      exit 1
    fi
    ;;
  acquire)
    HOLDER=${4:-}
    [ -n "${3:-}" ] && [ -n "$HOLDER" ] || die "usage: $0 acquire DIR PORT PID"
    lock_holders
    prune_holders
    if ping_server; then
      # Another program's server: share it while it was started by an acquire.
      if [ -e "$STARTED" ]; then
        touch "$HOLDERS/$HOLDER"
        echo "mariadb-local: sharing the server on $SOCK"
      else
        echo "mariadb-local: using the server already running on $SOCK (it stays running)"
      fi
      exit 0
    fi
    rm -rf "$HOLDERS" "$STARTED"
    # The server must not inherit the lock, or it would hold it as long as it runs.
    "$0" start "$DIR" "$PORT" 9>&-
    mkdir -p "$HOLDERS"
    touch "$STARTED" "$HOLDERS/$HOLDER"
    ;;
  release)
    HOLDER=${3:-}
    [ -n "$HOLDER" ] || die "usage: $0 release DIR PID"
    lock_holders
    [ -e "$HOLDERS/$HOLDER" ] || exit 0
    rm -f "$HOLDERS/$HOLDER"
    prune_holders
    if holders_left; then
      echo "mariadb-local: the server stays for the programs still using it"
      exit 0
    fi
    rm -rf "$HOLDERS" "$STARTED"
    "$0" stop "$DIR"
    ;;
  *)
    die "usage: $0 start|stop|status|acquire|release [DIR [PORT]] [PID]"
    ;;
esac
