#!/usr/bin/env bash
# Start-up of the optimised host against a local backend of its own, as a signed-in user sees it:
#   bench/startup/run.sh [one|bench] [runs]
# Starts localbase in a temporary folder, builds the release host against it (build/bench-startup),
# and prints the median of each start-up phase over the launches.
#
# Settings (environment):
#   PELLORIN_STARTUP_BUILD=dir     build in that tree instead of build/bench-startup, e.g. an existing
#                                  release tree (build/release) whose objects are already built; it is
#                                  configured with benchmarks on and the backend's address compiled in.
#   PELLORIN_STARTUP_DATA=dir      keep the backend's data in that folder and use it again on the next
#                                  run, on the same port: its address and key stay the same, so a host
#                                  built against it in an earlier run still reaches it.
#   PELLORIN_STARTUP_SAVE=dir      copy the host just built (Pellorin and libApp.so) into that folder.
#   PELLORIN_STARTUP_BASELINE=dir  also launch the host saved there (with the same PELLORIN_STARTUP_DATA),
#                                  in turn with the one just built, and print both: old and new code
#                                  measured in the same run on the same machine load.
#   PELLORIN_BUILD_JOBS=n          compile jobs (default 2: the machine is shared).
# Comparing two versions of the code:
#   PELLORIN_STARTUP_DATA=/tmp/startup-data PELLORIN_STARTUP_SAVE=build/startup-before run.sh bench 5   # old
#   PELLORIN_STARTUP_DATA=/tmp/startup-data PELLORIN_STARTUP_BASELINE=build/startup-before run.sh bench 5
set -euo pipefail
cd "$(dirname "$0")/../.."
portfolio=${1:-one}
runs=${2:-5}
# The machine is shared: two compile jobs unless told otherwise.
jobs=${PELLORIN_BUILD_JOBS:-2}

build=${PELLORIN_STARTUP_BUILD:-build/bench-startup}
if [[ -f "$build/CMakeCache.txt" ]]; then
  cmake "$build" -DPELLORIN_BUILD_BENCHMARKS=ON >/dev/null
else
  cmake --preset release -B "$build" -DPELLORIN_BUILD_BENCHMARKS=ON -DBUILD_TESTING=OFF >/dev/null
fi
grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build/CMakeCache.txt" ||
  { echo "$build is not a release tree" >&2; exit 1; }
cmake --build "$build" -j "$jobs" --target localbase bench_startup

baseline=${PELLORIN_STARTUP_BASELINE:-}
if [[ -n $baseline && ( -z ${PELLORIN_STARTUP_DATA:-} || ! -x $baseline/Pellorin ) ]]; then
  echo "PELLORIN_STARTUP_BASELINE needs a saved host and the PELLORIN_STARTUP_DATA it was built against" >&2
  exit 1
fi

port=0
if [[ -n ${PELLORIN_STARTUP_DATA:-} ]]; then
  data_dir=$(realpath -m "$PELLORIN_STARTUP_DATA")
  mkdir -p "$data_dir"
  # localbase removes its env file when it stops: the port is kept beside it.
  [[ -f "$data_dir/startup-port" ]] && port=$(cat "$data_dir/startup-port")
  trap '"$build/bin/localbase" stop --data "$data_dir" >/dev/null 2>&1 || true' EXIT
else
  data_dir=$(mktemp -d)
  trap '"$build/bin/localbase" stop --data "$data_dir" >/dev/null 2>&1 || true; rm -rf "$data_dir"' EXIT
fi
# As root the database runs as the postgres user, which must reach the folder.
[[ $(id -u) -eq 0 ]] && chmod 755 "$data_dir"

rm -f "$data_dir/localbase.log"
"$build/bin/localbase" serve --data "$data_dir" --port "${port:-0}" --site-url http://localhost:3000 \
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
[[ -n ${PELLORIN_STARTUP_DATA:-} ]] && echo "${PELLORIN_BACKEND_URL##*:}" >"$data_dir/startup-port"
export PELLORIN_LOCALBASE_DATA=$data_dir

cmake "$build" -DPELLORIN_BACKEND_URL="$PELLORIN_BACKEND_URL" -DPELLORIN_BACKEND_ANON_KEY="$PELLORIN_BACKEND_ANON_KEY" \
  >/dev/null
cmake --build "$build" -j "$jobs" --target Pellorin
if [[ -n ${PELLORIN_STARTUP_SAVE:-} ]]; then
  mkdir -p "$PELLORIN_STARTUP_SAVE"
  cp "$build/bin/Pellorin" "$build/bin/libApp.so" "$PELLORIN_STARTUP_SAVE/"
fi
hosts=(--host "$build/bin/Pellorin")
[[ -n $baseline ]] && hosts=(--host "$baseline/Pellorin" "${hosts[@]}")
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
"$build/bin/bench_startup" "${hosts[@]}" --portfolio "$portfolio" --runs "$runs"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
