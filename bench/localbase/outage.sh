#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# The database's server killed outright (kill -9 of the postmaster) while 200 signed-in members use
# the application's mix of reads and writes: whether the gateway keeps running and answering
# (503 while the database is away), and how soon after the cluster is back it serves again.
# Usage: bench/localbase/outage.sh PATH/TO/localbase [SECONDS_BEFORE_KILL] [SECONDS_AWAY]
set -euo pipefail
before=${2:-5}
away=${3:-5}
clients=200
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=instance.sh
. "$here/instance.sh"
start_instance "$1" localbase-outage
# shellcheck source=tokens.sh
. "$here/tokens.sh"
mint_tokens "$dir/tokens" "$clients" "$dir/data"

pg_bin=${LOCALBASE_PG_BIN:-$(printf "%s\n" /usr/lib/postgresql/*/bin | sort -V | tail -1)}
as_owner=()
[[ $(id -u) -eq 0 ]] && as_owner=(runuser -u postgres --)
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }'; }
# A signed-in read of the member's own company's projects, as the app's register makes.
read_status() {
  curl -s -o /dev/null -m 2 -w '%{http_code}' -H "apikey: $PELLORIN_BACKEND_ANON_KEY" \
    -H "Authorization: Bearer $(head -1 "$dir/tokens")" "$PELLORIN_BACKEND_URL/rest/v1/projects?select=id&limit=1" || true
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
total=$((before + away + 15))
TOKENS="$dir/tokens" wrk -t4 -c"$clients" -d"${total}s" --timeout 5s -H "apikey: $PELLORIN_BACKEND_ANON_KEY" \
  -s "$here/mixed.lua" "$PELLORIN_BACKEND_URL" >"$dir/wrk.out" 2>&1 &
load=$!
sleep "$before"
postmaster=$(head -1 "$dir/data/pgdata/postmaster.pid")
kill -9 "$postmaster"
killed=$(now)
echo "postmaster $postmaster killed under $clients clients"
sleep 1
echo "while away: gateway $(kill -0 "$gateway_pid" 2>/dev/null && echo running || echo GONE), a signed-in read answers $(read_status)"
sleep $((away - 1))
# The killed server's backends end on their own; the cluster starts once they have.
for _ in $(seq 1 40); do
  "${as_owner[@]}" "$pg_bin/pg_ctl" start -D "$dir/data/pgdata" -l "$dir/data/run/postgres.log" -w -t 60 -s \
    >/dev/null 2>&1 && break
  sleep 0.5
done
back=$(now)
echo "cluster back $(since "$killed") s after the kill"
serving=""
while [[ $(awk -v a="$back" -v b="$(now)" 'BEGIN { print (b - a < 30) }') == 1 ]]; do
  if [[ $(read_status) == 200 ]]; then
    serving=$(since "$back")
    break
  fi
  sleep 0.1
done
wait "$load" || true
echo "serving again: ${serving:-NOT within 30} s after the cluster's return"
echo "gateway after the run: $(kill -0 "$gateway_pid" 2>/dev/null && echo running || echo GONE)"
awk '/requests in/ {print "load: " $1 " requests in " $4} /Non-2xx/ {print "load: " $0} /Socket errors/ {print "load: " $0}' \
  "$dir/wrk.out"
kill -0 "$gateway_pid" 2>/dev/null && [[ -n $serving ]]
