#!/usr/bin/env bash
# Creates and fills the demo sales database (tools/demo-data.sql) on a running server,
# unless it is already there with the same number of order lines.
#
#   tools/demo-data.sh SOCKET [DATABASE [LINES]]
#
# DATABASE defaults to kelmo_demo, LINES (order lines, 1 to 1,000,000) to 200,000.
# Connects as root without a password, as tools/mariadb-local.sh sets its server up.
set -euo pipefail
SRC=$(cd "$(dirname "$0")/.." && pwd)
SOCK=${1:?usage: $0 SOCKET [DATABASE [LINES]]}
DB=${2:-kelmo_demo}
LINES=${3:-200000}
die() { echo "demo-data: $*" >&2; exit 1; }
[[ $DB =~ ^[A-Za-z0-9_]{1,64}$ ]] || die "not a database name: $DB"
[[ $LINES =~ ^[0-9]{1,7}$ ]] && [ "$LINES" -ge 1 ] && [ "$LINES" -le 1000000 ] \
  || die "order lines must be 1 to 1000000: $LINES"

client() { mariadb --no-defaults -S "$SOCK" -uroot --default-character-set=utf8mb4 "$@"; }
# The framework's own objects, whether or not the data is already there.
load_schema() { client "$DB" < "$SRC/tools/framework-schema.sql"; }
if [ "$(client -N -e "SELECT wiersze FROM \`$DB\`.demo_info" 2>/dev/null)" = "$LINES" ]; then
  load_schema
  exit 0
fi
echo "demo-data: filling $DB with $LINES order lines"
client -e "CREATE DATABASE IF NOT EXISTS \`$DB\` CHARACTER SET cp1250 COLLATE cp1250_polish_ci"
# The order lines in ten parts, each reported with its count and share as it ends; the
# client prints each line at once (unbuffered, values only).
SQL=$SRC/tools/demo-data.sql
PART=$(( (LINES + 9) / 10 ))
{
  echo "SET @lines = $LINES;"
  sed '/^-- @repeat$/,$d' "$SQL"
  for ((FROM = 0; FROM < LINES; FROM += PART)); do
    TO=$(( FROM + PART < LINES ? FROM + PART : LINES ))
    echo "SET @from = $FROM, @to = $TO;"
    sed -n '/^-- @repeat$/,/^-- @end$/p' "$SQL"
    echo "SELECT 'demo-data: $TO of $LINES order lines ($(( TO * 100 / LINES ))%)';"
  done
  sed '1,/^-- @end$/d' "$SQL"
} | client --unbuffered --batch --skip-column-names "$DB"
load_schema
echo "demo-data: $DB is ready"
