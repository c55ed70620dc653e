#!/usr/bin/env bash
# A private MariaDB server for the tests, the benchmarks and the program.
#
#   tools/mariadb-local.sh start  [DIR [PORT]]   create DIR on first use, start, wait until it answers
#   tools/mariadb-local.sh stop   [DIR]          shut the server down and wait until it is gone
#   tools/mariadb-local.sh status [DIR]          exit 0 when the server answers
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
      </dev/null >/dev/null 2>&1 &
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
  *)
    die "usage: $0 start|stop|status [DIR [PORT]]"
    ;;
esac
