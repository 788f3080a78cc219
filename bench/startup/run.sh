#!/usr/bin/env bash
# Start-up of the optimised host against a local backend of its own, as a signed-in user sees it:
#   bench/startup/run.sh [one|bench] [runs]
# Starts localbase in a temporary folder, builds the release host against it (build/bench-startup),
# and prints the median of each start-up phase over the launches.
set -euo pipefail
cd "$(dirname "$0")/../.."
portfolio=${1:-one}
runs=${2:-5}
# The machine is shared: two compile jobs unless told otherwise.
jobs=${PELLORIN_BUILD_JOBS:-2}

build=build/bench-startup
cmake --preset release -B "$build" -DPELLORIN_BUILD_BENCHMARKS=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target localbase bench_startup

data_dir=$(mktemp -d)
trap '"$build/bin/localbase" stop --data "$data_dir" >/dev/null 2>&1 || true; rm -rf "$data_dir"' EXIT
# As root the database runs as the postgres user, which must reach the folder.
[[ $(id -u) -eq 0 ]] && chmod 755 "$data_dir"

"$build/bin/localbase" serve --data "$data_dir" --port 0 --site-url http://localhost:3000 \
  >"$data_dir/localbase.log" 2>&1 &
for _ in $(seq 1 120); do
  grep -q "localbase ready on" "$data_dir/localbase.log" 2>/dev/null && break
  sleep 0.5
done
grep -q "localbase ready on" "$data_dir/localbase.log" || { cat "$data_dir/localbase.log" >&2; exit 1; }
set -a
# shellcheck disable=SC1091
. "$data_dir/env"
set +a
export PELLORIN_LOCALBASE_DATA=$data_dir

cmake "$build" -DPELLORIN_BACKEND_URL="$PELLORIN_BACKEND_URL" -DPELLORIN_BACKEND_ANON_KEY="$PELLORIN_BACKEND_ANON_KEY" \
  >/dev/null
cmake --build "$build" -j "$jobs" --target Pellorin
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
"$build/bin/bench_startup" --host "$build/bin/Pellorin" --portfolio "$portfolio" --runs "$runs"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
