#!/usr/bin/env bash
# Configures and builds with all cores into ./build (or $TAVIO_BUILD_DIR).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TAVIO_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${TAVIO_BUILD_TYPE:-RelWithDebInfo}" "$@"
# All cores, but no more compilers than memory holds (about 1 GiB each with the test sources).
jobs="$(nproc)"
avail_kb="$(awk '/MemAvailable/ {print $2}' /proc/meminfo 2>/dev/null || echo 0)"
by_memory=$(( avail_kb / 1048576 ))
if [ "$by_memory" -ge 1 ] && [ "$by_memory" -lt "$jobs" ]; then jobs="$by_memory"; fi
cmake --build "$build" --parallel "${TAVIO_BUILD_JOBS:-$jobs}"
