#!/usr/bin/env bash
# Builds and runs every test: the native tier (sanitizers), the Win32 tier under
# Wine, and a short run of each fuzzer. Exits non-zero on any failure.
#   JOBS=N    tests (and build jobs) at once (default 2)
#   REPEAT=N  runs the Win32 tier's tests N times in a row (default 1): tests
#             that share the clipboard, focus or a settings file without
#             declaring it fail at random, and repeating shows it
set -u
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh || exit 1
JOBS="${JOBS:-2}"
REPEAT="${REPEAT:-1}"
case "$REPEAT" in
  '' | *[!0-9]* | 0) echo "REPEAT must be a positive number, not '$REPEAT'"; exit 2 ;;
esac
status=0
passed=0
failed=0
log=build/test-logs
mkdir -p "$log"

count() {  # adds the counts of a ctest log to the totals
  local line
  line=$(grep -E "tests passed, [0-9]+ tests? failed out of [0-9]+" "$1" | tail -1)
  if [ -n "$line" ]; then
    local f t
    f=$(echo "$line" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/')
    t=$(echo "$line" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/')
    passed=$((passed + t - f)); failed=$((failed + f))
  fi
}

tier() {  # tier NAME CONFIGURE-ARGS... ; builds build/NAME and runs its tests
  local name="$1"; shift
  echo "=== $name tier ==="
  if ! cmake -S . -B "build/$name" "$@" >"$log/$name-configure.log" 2>&1; then
    cat "$log/$name-configure.log"; echo "$name: configure failed"; status=1; return
  fi
  if ! cmake --build "build/$name" -j "$JOBS" >"$log/$name-build.log" 2>&1; then
    grep -E "error|Error" "$log/$name-build.log" | head -50; echo "$name: build failed"; status=1; return
  fi
  local runner=() runs=1 run
  if [ "$name" = win32 ]; then runner=(scripts/wine-session.sh "build/$name"); runs=$REPEAT; fi
  for run in $(seq 1 "$runs"); do
    local ctestlog="$log/$name-ctest.log" started=$SECONDS
    if [ "$runs" -gt 1 ]; then
      ctestlog="$log/$name-ctest-$run.log"
      echo "--- $name run $run of $runs ---"
    fi
    "${runner[@]}" ctest --test-dir "build/$name" --output-on-failure -j "$JOBS" 2>&1 | tee "$ctestlog"
    if [ "${PIPESTATUS[0]}" -ne 0 ]; then status=1; fi
    count "$ctestlog"
    if [ "$runs" -gt 1 ]; then echo "--- $name run $run: $((SECONDS - started)) s ---"; fi
  done
}

tier native -DCMAKE_BUILD_TYPE=Debug -DQX_SANITIZE=ON -DQX_EXCLUDE=
tier win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release -DQX_EXCLUDE=
if command -v clang++ >/dev/null; then
  tier fuzz -DCMAKE_BUILD_TYPE=Debug -DQX_FUZZ=ON -DQX_SANITIZE=OFF -DQX_EXCLUDE= \
       -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
fi

echo
echo "ctest programs of all tiers:"
echo "total: $passed passed, $failed failed"
exit $status
