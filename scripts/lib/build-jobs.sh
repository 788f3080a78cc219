# build_jobs: how many compile jobs this machine's memory holds. One unity batch of the App library
# or of a test program takes up to 3 GB to compile, so a machine with many cores and little memory
# would otherwise have its compiler killed. PELLORIN_BUILD_JOBS overrides it.
build_jobs() {
  if [[ -n "${PELLORIN_BUILD_JOBS:-}" ]]; then
    echo "$PELLORIN_BUILD_JOBS"
    return
  fi
  local available_kb jobs cores
  available_kb=$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo)
  cores=$(nproc)
  jobs=$((available_kb / (3 * 1024 * 1024)))
  ((jobs < 1)) && jobs=1
  ((jobs > cores + 2)) && jobs=$((cores + 2))
  echo "$jobs"
}
