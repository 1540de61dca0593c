#!/usr/bin/env bash
# Installs what is missing, builds and starts the program.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" -DTAVIO_BUILD_TESTS=OFF -DTAVIO_BUILD_BENCH=OFF
exec "${TAVIO_BUILD_DIR:-$root/build}/Sources/Pellistrander/tavio" "$@"
