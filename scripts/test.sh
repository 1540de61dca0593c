#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through CTest, a process per test;
# then each test program once more whole, in one process, where a test that leans on what an earlier
# one left behind (or that misses what it cleared) fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TAVIO_BUILD_DIR:-$root/build}"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" -DTAVIO_BUILD_TESTS=ON -DTAVIO_BUILD_BENCH=ON
cd "$build"
# A hang is reported after two minutes; the slowest test takes a few seconds.
ctest --output-on-failure --parallel "$(nproc)" --timeout 120 --no-tests=error
LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 bash "$root/scripts/run-tests.sh" Tests/CleanCoreTests
LANG=ru_RU.UTF-8 QT_QPA_PLATFORM=offscreen bash "$root/scripts/run-tests.sh" Tests/PellistranderTests
