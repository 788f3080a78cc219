#!/usr/bin/env bash
# What a build of the development configuration costs, measured the way CI pays for it: a fresh
# clone of the committed tree, configured and built on two cores with a cold compiler cache, then
# rebuilt after `git clean -xfd` with the cache the first build left.
#
#   bench/build/cost.sh [REV]      (default: HEAD of this checkout)
#
# Prints wall and CPU time of each build, CPU seconds per thousand lines of C++ under src/ and
# tests/, and the largest size the build folder reached. Nothing outside a temporary folder is
# touched; set COST_KEEP=1 to keep it for a look afterwards.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
rev=${1:-HEAD}
cores=${COST_CORES:-0,1}
jobs=$(( $(tr ',' '\n' <<<"$cores" | wc -l) ))

work=$(mktemp -d "${TMPDIR:-/tmp}/pellorin-cost.XXXXXX")
cleanup() { [[ -n "${COST_KEEP:-}" ]] || rm -rf "$work"; }
trap cleanup EXIT

git clone -q --no-checkout "$repo" "$work/src"
git -C "$work/src" checkout -q "$(git -C "$repo" rev-parse "$rev")"
export CCACHE_DIR="$work/ccache"
mkdir -p "$CCACHE_DIR"
command -v ccache >/dev/null && ccache -z >/dev/null

lines=$(cd "$work/src" && git ls-files -z -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' \
  | xargs -0 cat | wc -l)

# Samples the build folder's size every two seconds and keeps the largest, in a file.
watch_size() {
  local peak=0 size
  while [[ -e "$work/watching" ]]; do
    size=$(du -sb "$work/src/build" 2>/dev/null | cut -f1 || echo 0)
    (( size > peak )) && peak=$size && echo "$peak" >"$work/peak"
    sleep 2
  done
}

# One configure and build pinned to the chosen cores; prints "wall cpu peak_bytes".
measure() {
  echo 0 >"$work/peak"
  touch "$work/watching"
  watch_size &
  local watcher=$!
  local t0 t1
  t0=$(date +%s.%N)
  /usr/bin/time -f '%U %S' -o "$work/times" taskset -c "$cores" bash -c \
    "cd '$work/src' && cmake --preset dev >/dev/null && cmake --build --preset dev -j$jobs >'$work/build.log' 2>&1" \
    || { echo "build failed: see $work/build.log" >&2; COST_KEEP=1; exit 1; }
  t1=$(date +%s.%N)
  rm -f "$work/watching"
  wait "$watcher" || true
  local final
  final=$(du -sb "$work/src/build" | cut -f1)
  local peak
  peak=$(cat "$work/peak")
  (( final > peak )) && peak=$final
  read -r user sys <"$work/times"
  echo "$(echo "$t1 - $t0" | bc) $(echo "$user + $sys" | bc) $peak"
}

report() {
  local label=$1 wall=$2 cpu=$3 peak=$4
  printf '%-22s wall %6.0f s   cpu %6.0f s   cpu/kloc %5.2f s   build folder peak %5.2f GB\n' \
    "$label" "$wall" "$cpu" "$(echo "$cpu * 1000 / $lines" | bc -l)" "$(echo "$peak / 1000000000" | bc -l)"
}

echo "revision $(git -C "$work/src" rev-parse --short HEAD), $lines lines of C++ under src/ and tests/, cores $cores (-j$jobs)"
read -r wall cpu peak < <(measure)
report "clean, cold cache" "$wall" "$cpu" "$peak"
if command -v ccache >/dev/null; then ccache -s | grep -Ei 'hits|misses|uncacheable|could not' | sed 's/^/  /' || true; fi

git -C "$work/src" clean -xfdq
command -v ccache >/dev/null && ccache -z >/dev/null
read -r wall cpu peak < <(measure)
report "git clean, warm cache" "$wall" "$cpu" "$peak"
if command -v ccache >/dev/null; then ccache -s | grep -Ei 'hits|misses|uncacheable|could not' | sed 's/^/  /' || true; fi
