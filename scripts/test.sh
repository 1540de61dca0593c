#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through CTest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TAVIO_BUILD_DIR:-$root/build}"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" -DTAVIO_BUILD_TESTS=ON -DTAVIO_BUILD_BENCH=ON
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
