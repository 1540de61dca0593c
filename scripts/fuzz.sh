#!/usr/bin/env bash
# Builds the fuzz targets with clang under AddressSanitizer and UndefinedBehaviorSanitizer and runs
# each for a bounded time on a copy of its seed corpus. TAVIO_FUZZ_SECONDS sets the time per target.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TAVIO_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${TAVIO_FUZZ_SECONDS:-60}"
bash "$root/scripts/install-deps.sh" clang libclang-rt-14-dev
CC=clang CXX=clang++ TAVIO_BUILD_DIR="$build" TAVIO_BUILD_TYPE=RelWithDebInfo bash "$root/scripts/build.sh" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTAVIO_BUILD_FUZZ=ON -DTAVIO_BUILD_TESTS=OFF -DTAVIO_BUILD_BENCH=OFF -DTAVIO_BUILD_APP=OFF \
  -DTAVIO_SANITIZE=address,undefined
shopt -s nullglob
ran=0
for src in "$root"/fuzz/*.cpp; do
  name="$(basename "$src" .cpp)"
  # The corpus copy and the log live in the build folder; a fault's input is kept beside them.
  work="$build/fuzz-runs/$name"
  rm -rf "$work" "$work".*
  mkdir -p "$work"
  cp -r "$root/fuzz/corpus/$name/." "$work/" 2>/dev/null || true
  echo "fuzz: $name for ${seconds}s"
  log="$work.log"
  if ! UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=detect_leaks=0 \
    "$build/fuzz/$name" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=2048 -timeout=10 \
    -artifact_prefix="$work.fault-" "$work" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz: $name found a fault (input kept as $work.fault-*)"
    exit 1
  fi
  grep -E '^stat::number_of_executed_units|^#[0-9]+ +DONE' "$log" || true
  rm -rf "$work" "$log"
  ran=$((ran + 1))
done
echo "fuzz: $ran targets ran clean"
