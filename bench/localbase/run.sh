#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# Gateway against PostgreSQL itself on the same database in the same run: a one-row read by key,
# a 100-row read and one-row reads sent eight at a time on a connection without waiting (HTTP
# pipelining against pgbench's pipeline of eight statements), under concurrent load on loopback,
# each bounded in time; then the application's own mix of reads and writes on its RLS tables by
# 200 signed-in members.
# Usage: bench/localbase/run.sh PATH/TO/localbase [SECONDS] [CONNECTIONS]
# (measure an optimised build: cmake --preset release && cmake --build --preset release --target localbase)
set -euo pipefail
seconds=${2:-10}
conns=${3:-32}
mixed_clients=200
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=instance.sh
. "$here/instance.sh"
start_instance "$1" localbase-bench

pg=(pgbench)
[[ $(id -u) -eq 0 ]] && pg=(runuser -u postgres -- pgbench)
threads=$(( $(nproc) > 4 ? 4 : $(nproc) ))

# The gateway's own CPU time (user and system, in clock ticks) so far.
gateway_ticks() { awk '{print $14 + $15}' "/proc/$gateway_pid/stat"; }
ticks_per_second=$(getconf CLK_TCK)
gateway() { # script connections; prints requests per second and the gateway's CPU microseconds per request
  local t0 t1
  t0=$(gateway_ticks)
  wrk -t"$threads" -c"$2" -d"${seconds}s" -H "apikey: $PELLORIN_BACKEND_ANON_KEY" -s "$here/$1" "$PELLORIN_BACKEND_URL" \
    >"$dir/wrk.out"
  if grep -q "Non-2xx" "$dir/wrk.out"; then
    grep "Non-2xx" "$dir/wrk.out" >&2
  fi
  t1=$(gateway_ticks)
  awk -v t="$((t1 - t0))" -v hz="$ticks_per_second" '/requests in/ {n = $1} /Requests\/sec/ {r = $2}
    END { printf "%s %.1f\n", r, (n > 0 ? t / hz * 1e6 / n : 0) }' "$dir/wrk.out"
}
direct() { # script [statements per transaction]; prints statements per second
  "${pg[@]}" -n -M prepared -c "$conns" -j "$threads" -T "$seconds" -f "$here/$1" -h "$dir/data/run" -p 5432 -U postgres postgres 2>/dev/null \
    | awk -v per="${2:-1}" '/^tps/ {print $3 * per; exit}'
}

# A signed token for each benchmark member and its session, as the instance's auth would issue it.
# shellcheck source=tokens.sh
. "$here/tokens.sh"
mint_tokens "$dir/tokens" "$mixed_clients" "$dir/data"

echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
printf "%-18s %14s %16s %8s %14s\n" "read" "gateway req/s" "postgres reads/s" "ratio" "gateway us/req"
for kind in one_row hundred_rows one_row_pipelined; do
  read -r g cpu < <(gateway "$kind.lua" "$conns")
  per=1
  [[ $kind == one_row_pipelined ]] && per=8
  d=$(direct "$kind.sql" "$per")
  awk -v k="$kind" -v g="$g" -v d="$d" -v cpu="$cpu" \
    'BEGIN { printf "%-18s %14.0f %16.0f %8.2f %14.1f\n", k, g, d, (d > 0 ? g / d : 0), cpu }'
done
read -r m cpu < <(TOKENS="$dir/tokens" gateway mixed.lua "$mixed_clients")
awk -v m="$m" -v c="$mixed_clients" -v cpu="$cpu" \
  'BEGIN { printf "%-18s %14.0f %16s %8s %14.1f   (app tables under RLS, %d members, 15%% writes)\n", "mixed", m, "", "", cpu, c }'
