#!/usr/bin/env bash
# The road's fresh time beside the direct open's, measured in rounds: each round runs
# the six fresh cases of bench_framework_ui once each, in a shuffled order, each in a
# process of its own, and the ratios are taken within the round. The server's speed
# changes between batches of runs on a shared machine; runs of one round meet the same
# server, so the median of the rounds' ratios says more than the ratio of two medians.
#
#   bench/framework/ui/road-ratio.sh [ROUNDS]          (default 8)
#
# BENCH names the benchmark executable (default build/bench/framework/ui/bench_framework_ui),
# CORES the processors the runs are bound to (default: all). The server as for the
# benchmark: KELMO_MARIADB_DIR or KELMO_MYSQL_SOCKET, else a private one per run (slow).
set -euo pipefail
cd "$(dirname "$0")/../../.."
ROUNDS=${1:-8}
BENCH=${BENCH:-build/bench/framework/ui/bench_framework_ui}
CORES=${CORES:-0-$(($(nproc) - 1))}
CASES=(SQBRoadToActiveCube SQBRoadToActiveCubeNoGrid SQBRoadKeepingTheRows OpenFromMySQLQuery
  OpenFromMySQLQueryInGrid RawFetchOfTheCubesRows)
RESULT=$(mktemp)
TIMES=$(mktemp)
trap 'rm -f "$RESULT" "$TIMES"' EXIT

for ((R = 1; R <= ROUNDS; ++R)); do
  for C in $(printf '%s\n' "${CASES[@]}" | shuf); do
    : >"$RESULT"
    QT_QPA_PLATFORM=offscreen KELMO_BENCH_FRESH_CHILD=BM_$C KELMO_BENCH_FRESH_RESULT=$RESULT \
      taskset -c "$CORES" "$BENCH" "--benchmark_filter=^BM_$C/child/" >/dev/null 2>&1 || true
    # The child writes its seconds first; nothing when its check of the cube failed.
    TAKEN=$(awk '{ print $1; exit }' "$RESULT")
    [ -n "$TAKEN" ] || { echo "road-ratio: $C gave no time (round $R)" >&2; exit 1; }
    echo "$R $C $TAKEN" >>"$TIMES"
  done
done

awk -v rounds="$ROUNDS" -v names="${CASES[*]}" '
  { t[$1, $2] = $3 * 1000 }
  function median(a, n,   i, j, x) {
    for (i = 2; i <= n; ++i) { x = a[i]; for (j = i - 1; j >= 1 && a[j] > x; --j) a[j + 1] = a[j]; a[j + 1] = x }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  function ratio(name, top, bottom,   r, v) {
    for (r = 1; r <= rounds; ++r) v[r] = t[r, top] / t[r, bottom]
    lo = v[1]; hi = v[1]
    for (r = 2; r <= rounds; ++r) { if (v[r] < lo) lo = v[r]; if (v[r] > hi) hi = v[r] }
    printf "%-48s median %.2f  (%.2f to %.2f)\n", name, median(v, rounds), lo, hi
  }
  function ms(c,   r, v) { for (r = 1; r <= rounds; ++r) v[r] = t[r, c]; return median(v, rounds) }
  END {
    n = split(names, c, " ")
    for (i = 1; i <= n; ++i) printf "%-48s median %.0f ms\n", c[i], ms(c[i])
    ratio("road without grid / direct open", "SQBRoadToActiveCubeNoGrid", "OpenFromMySQLQuery")
    ratio("road / direct open in a grid", "SQBRoadToActiveCube", "OpenFromMySQLQueryInGrid")
    ratio("road / direct open (the road lays out a grid)", "SQBRoadToActiveCube", "OpenFromMySQLQuery")
    ratio("direct open / raw fetch", "OpenFromMySQLQuery", "RawFetchOfTheCubesRows")
    ratio("road / raw fetch", "SQBRoadToActiveCube", "RawFetchOfTheCubesRows")
    ratio("road keeping the rows / raw fetch", "SQBRoadKeepingTheRows", "RawFetchOfTheCubesRows")
  }' "$TIMES"
