#!/usr/bin/env bash
# Gateway against PostgreSQL itself on the same database in the same run: a one-row read by key
# and a 100-row read, under concurrent load on loopback, each bounded in time.
# Usage: bench/localbase/run.sh PATH/TO/localbase [SECONDS] [CONNECTIONS]
set -euo pipefail
program=$(realpath "$1")
seconds=${2:-10}
conns=${3:-32}
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d /tmp/localbase-bench.XXXXXX)
chmod 711 "$dir"
log="$dir.log"
cleanup() {
  "$program" stop --data "$dir/data" >/dev/null 2>&1 || true
  rm -rf "$dir" "$log"
}
trap cleanup EXIT

"$program" serve --data "$dir/data" --port 0 --extra-migrations "$here/schema" >"$log" 2>&1 &
for _ in $(seq 1 600); do [[ -s "$dir/data/env" ]] && break; sleep 0.1; done
[[ -s "$dir/data/env" ]] || { cat "$log" >&2; exit 1; }
# shellcheck disable=SC1091
. "$dir/data/env"

pg=(pgbench)
[[ $(id -u) -eq 0 ]] && pg=(runuser -u postgres -- pgbench)
threads=$(( $(nproc) > 4 ? 4 : $(nproc) ))

gateway() { # script
  wrk -t"$threads" -c"$conns" -d"${seconds}s" -H "apikey: $PELLORIN_BACKEND_ANON_KEY" -s "$here/$1" "$PELLORIN_BACKEND_URL" \
    | awk '/Requests\/sec/ {print $2}'
}
direct() { # script
  "${pg[@]}" -n -M prepared -c "$conns" -j "$threads" -T "$seconds" -f "$here/$1" -h "$dir/data/run" -p 5432 -U postgres postgres 2>/dev/null \
    | awk '/^tps/ {print $3; exit}'
}

printf "%-14s %14s %14s %8s\n" "read" "gateway req/s" "postgres tps" "ratio"
for kind in one_row hundred_rows; do
  g=$(gateway "$kind.lua")
  d=$(direct "$kind.sql")
  awk -v k="$kind" -v g="$g" -v d="$d" 'BEGIN { printf "%-14s %14.0f %14.0f %8.2f\n", k, g, d, (d > 0 ? g / d : 0) }'
done
