#!/usr/bin/env bash
# Fails when an include runs back up the order Shell → Screens → Model → Components → Theme, Desktop →
# CleanCore, or when one screen reaches into another instead of through Screens/Kit.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root/Sources"

found=0
# forbid FOLDER REGEX: no file below FOLDER includes a header whose path matches REGEX.
forbid() {
    local hits
    hits="$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($2)" "$1" || true)"
    if [ -n "$hits" ]; then
        echo "$hits"
        found=1
    fi
}

app="(Components|Model|Screens|Shell|Theme|Desktop)/"
forbid CleanCore "$app"
forbid Pellistrander/Theme "(Components|Model|Screens|Shell|Desktop)/"
forbid Pellistrander/Desktop "(Components|Model|Screens|Shell|Theme)/"
forbid Pellistrander/Components "(Model|Screens|Shell)/"
forbid Pellistrander/Model "(Screens|Shell)/"
forbid Pellistrander/Screens "Shell/"
# Kit serves every screen and knows none of them; a screen knows Kit and itself.
for screen in Pellistrander/Screens/*/; do
    name="$(basename "$screen")"
    others="$(ls Pellistrander/Screens | grep -vxE "Kit|$name" | paste -sd '|')"
    forbid "$screen" "Screens/($others)/"
done

if [ "$found" -ne 0 ]; then
    echo "layers: the includes above run against the order of the folders" >&2
    exit 1
fi
echo "layers: clean"
