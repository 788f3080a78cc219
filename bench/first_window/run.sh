#!/usr/bin/env bash
# How long `scripts/run` takes on a fresh clone until the app's first window shows:
#   bench/first_window/run.sh [REV]      (default: HEAD of this checkout)
#
# Clones the revision into a temporary folder and runs its scripts/run there with a local backend
# data folder of its own and, unless FIRST_WINDOW_CCACHE=shared, an empty compiler cache (as on a
# new machine). Compile jobs: PELLORIN_BUILD_JOBS (default 2, the shared machine's rule; a user's
# own machine uses every core). Prints the seconds from the start to each step the script reports
# and to the window, then stops the app and the backend it started. Nothing outside the temporary
# folder is touched; set FIRST_WINDOW_KEEP=1 to keep it.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
rev=${1:-HEAD}
jobs=${PELLORIN_BUILD_JOBS:-2}
limit=${FIRST_WINDOW_LIMIT:-7200}

work=$(mktemp -d "${TMPDIR:-/tmp}/pellorin-first-window.XXXXXX")
run_pid=
cleanup() {
  if [[ -n "$run_pid" ]]; then kill -TERM -- "-$run_pid" 2>/dev/null || true; fi
  if [[ -x "$work/src/build/release/bin/localbase" ]]; then
    "$work/src/build/release/bin/localbase" stop --data "$work/data" >/dev/null 2>&1 || true
  fi
  [[ -n "${FIRST_WINDOW_KEEP:-}" ]] || rm -rf "$work"
}
trap cleanup EXIT

git clone -q --no-checkout "$repo" "$work/src"
git -C "$work/src" checkout -q "$(git -C "$repo" rev-parse "$rev")"
mkdir -p "$work/data"
# As root the database runs as the postgres user, which must reach the folder.
[[ $(id -u) -eq 0 ]] && chmod 755 "$work" "$work/data"
if [[ "${FIRST_WINDOW_CCACHE:-}" != shared ]]; then
  export CCACHE_DIR="$work/ccache"
  mkdir -p "$CCACHE_DIR"
fi
export PELLORIN_LOCAL_DIR="$work/data" PELLORIN_STARTUP_TRACE=1 CMAKE_BUILD_PARALLEL_LEVEL="$jobs"
unset DISPLAY WAYLAND_DISPLAY

echo "revision $(git -C "$work/src" rev-parse --short HEAD), $jobs compile jobs, load average $(cut -d' ' -f1-3 /proc/loadavg)"
start=$(date +%s.%N)
# Its own process group, so that stopping it reaches the app and nothing else.
setsid bash -c "cd '$work/src' && exec scripts/run" >"$work/run.log" 2>&1 &
run_pid=$!

seen=0
shown=
while :; do
  now=$(date +%s.%N)
  elapsed=$(echo "$now - $start" | bc)
  mapfile -t lines < <(tail -n +"$((seen + 1))" "$work/run.log" 2>/dev/null || true)
  for line in "${lines[@]}"; do
    seen=$((seen + 1))
    case "$line" in
      *"Linking CXX executable bin/localbase"* | *"Linking CXX executable bin/Pellorin"* | *"Linking CXX shared library bin/libApp"*)
        printf '%8.1f s  %s\n' "$elapsed" "${line##*] }" ;;
      "startup window-shown "*) shown=$elapsed ;;
    esac
  done
  [[ -n "$shown" ]] && break
  if ! kill -0 "$run_pid" 2>/dev/null; then
    echo "scripts/run ended before a window showed:" >&2
    tail -n 30 "$work/run.log" >&2
    exit 1
  fi
  if (($(echo "$elapsed > $limit" | bc))); then
    echo "no window after $limit s" >&2
    exit 1
  fi
  sleep 0.5
done
printf '%8.1f s  first window (load average %s)\n' "$shown" "$(cut -d' ' -f1-3 /proc/loadavg)"
